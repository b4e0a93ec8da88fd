// The stored files: the program's folder kept in the browser's storage,
// listed on the page, taken out as downloads and brought in from the disk.
'use strict';
function pageStorage(p) {
  // One change to the browser's storage at a time; those asked for
  // meanwhile go together in the next.
  var syncing = false, waiting = [];
  function syncWaiting() {
    syncing = true;
    var batch = waiting;
    waiting = [];
    FS.syncfs(false, function (err) {
      syncing = false;
      listFiles();
      batch.forEach(function (f) { f(!err); });
      if (waiting.length) syncWaiting();
    });
  }
  p.sync = function (done) {
    waiting.push(done);
    if (!syncing) syncWaiting();
  };

  p.storageReady = function (dir, ok) {
    p.home = dir;
    p.stored = ok;
    if (!ok) document.getElementById('hint').textContent += ' Ovaj preglednik ne cuva datoteke stranice: nestat ce kad je zatvorite.';
    listFiles();
  };

  var stored = document.getElementById('stored');
  function listFiles() {
    var names = [];
    try {
      names = FS.readdir(p.home).filter(function (n) {
        return n[0] !== '.' && FS.isFile(FS.stat(p.home + '/' + n).mode);
      }).sort();
    } catch (e) {}
    stored.textContent = '';
    names.forEach(function (n) {
      var o = document.createElement('option');
      o.textContent = n;
      stored.appendChild(o);
    });
  }

  document.getElementById('take').addEventListener('click', function () {
    var name = stored.value;
    if (!name) return;
    var bytes = FS.readFile(p.home + '/' + name);
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });

  // A file brought in keeps its own name in the program's folder.
  function bring(files) {
    Array.prototype.forEach.call(files, function (file) {
      var name = file.name.replace(/^.*[\/\\]/, '');
      if (!name || name[0] === '.') return;
      var path = p.home + '/' + name;
      var exists = false;
      try { FS.stat(path); exists = true; } catch (e) {}
      if (exists && !confirm('Datoteka ' + name + ' vec postoji. Zamijeniti je?')) return;
      file.arrayBuffer().then(function (data) {
        FS.writeFile(path, new Uint8Array(data));
        p.sync(function () {});
      });
    });
  }
  document.getElementById('bring').addEventListener('change', function (e) {
    bring(e.target.files);
    e.target.value = '';
  });
  var page = document.getElementById('page');
  page.addEventListener('dragover', function (e) { e.preventDefault(); page.classList.add('dropping'); });
  page.addEventListener('dragleave', function () { page.classList.remove('dropping'); });
  page.addEventListener('drop', function (e) {
    e.preventDefault();
    page.classList.remove('dropping');
    bring(e.dataTransfer.files);
  });
}
