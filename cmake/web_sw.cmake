# cmake -DTEMPLATE=sw.js -DSITE=site -P web_sw.cmake
# Writes SITE/sw.js from the template with the build's name and the SHA-256
# digest of every file of the page in SITE, so that the service worker takes
# a build whole or not at all. Left out: the worker itself, and pisko.html,
# the page in one file, which is opened without a server.
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js pisko.html)
list(SORT files)
set(digests "")
set(whole "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "\n  '${name}': '${digest}',")
  string(APPEND whole "${name} ${digest}\n")
endforeach()
string(SHA256 build "${whole}")
string(SUBSTRING ${build} 0 16 PISKO_BUILD)
set(PISKO_BUILD_FILES "{${digests}\n}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
