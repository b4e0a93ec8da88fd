# cmake -DTEMPLATE=index.html -DPAGE_SCRIPT=page.js [-DPROGRAM=pisko.js] -DOUT=page.html -P web_page.cmake
# Writes a page from the template: the page's script in it, and the program
# beside it (pisko.js) or, with PROGRAM, inside it as well.
file(READ ${TEMPLATE} page)
file(READ ${PAGE_SCRIPT} script)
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
