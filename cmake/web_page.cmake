# cmake -DTEMPLATE=index.html -DPAGE_SCRIPTS=a.js,b.js [-DPROGRAM=pisko.js] -DOUT=page.html -P web_page.cmake
# Writes a page from the template: the page's scripts in it, joined in the
# order given, and the program beside it (pisko.js) or, with PROGRAM, inside
# it as well.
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
else()
  set(program "<script src=\"pisko.js\"></script>")
endif()
string(REPLACE "</script" "<\\/script" script "${script}")
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
string(REPLACE "<!-- program -->" "${program}" page "${page}")
file(WRITE ${OUT} "${page}")
