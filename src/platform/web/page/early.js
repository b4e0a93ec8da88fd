// The program's code, fetched and compiled from the page's first moment, beside
// everything else the page loads (its script, its layout, the program's own
// script); page.js hands the result to the program's loader.
'use strict';
var piskoCompiled = (function () {
  var fetched = fetch('pisko.wasm', { credentials: 'same-origin' });
  var compiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetched) : Promise.reject();
  // A server that sends the file with another type refuses streaming: the
  // bytes compiled whole.
  compiled = compiled.catch(function () {
    return fetched.then(function (r) {
      if (!r.ok) throw new Error('pisko.wasm: ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) { return WebAssembly.compile(bytes); });
  });
  compiled.catch(function () {});
  return compiled;
})();
