# cmake -DTEMPLATE=index.html -DHEAD=head.js -DPAGE_SCRIPTS=a.js,b.js -DEARLY=early.js [-DPROGRAM=pisko.js] -DOUT=page.html -P web_page.cmake
# Writes a page from the template: the head's script (HEAD) and the page's
# scripts in it, these joined in the order given, and the program beside it
# (pisko.js) or, with PROGRAM, inside it as well. The page beside its files
# is an app to install (its manifest and icons); the one that holds
# everything is a file to open, with no icon.
file(READ ${TEMPLATE} page)
string(REPLACE "," ";" scripts "${PAGE_SCRIPTS}")
set(script "")
foreach(file ${scripts})
  file(READ ${file} part)
  string(APPEND script "${part}")
endforeach()
if(PROGRAM)
  file(READ ${PROGRAM} program)
  # Nothing inside a script element may close it.
  string(REPLACE "</script" "<\\/script" program "${program}")
  set(program "<script>\n${program}\n</script>")
  set(app "<link rel=\"icon\" href=\"data:,\">")
else()
  set(program "<script src=\"pisko.js\"></script>")
  set(app "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon-192.png\">\n<link rel=\"apple-touch-icon\" href=\"icon-192.png\">")
  # pisko.wasm fetched and compiled from the start, beside the rest.
  file(READ ${EARLY} early)
  string(APPEND app "\n<script>\n${early}</script>")
endif()
string(REPLACE "</script" "<\\/script" script "${script}")
file(READ ${HEAD} head)
string(REPLACE "</script" "<\\/script" head "${head}")
string(REPLACE "<!-- head script -->" "<script>\n${head}</script>" page "${page}")
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
string(REPLACE "<!-- program -->" "${program}" page "${page}")
string(REPLACE "<!-- app -->" "${app}" page "${page}")
file(WRITE ${OUT} "${page}")
