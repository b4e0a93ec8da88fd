# Everything from a fresh Debian 12 machine: `./make.sh run` and `./make.sh test`.
# The builds are CMakePresets.json's, each in its preset's folder.
BUILD = build
BUILD_ASAN = build-asan
BUILD_RUN = build-run
BUILD_DEB = build-deb
BUILD_FUZZ = build-fuzz
BUILD_WEB = build-web
WEB_PORT ?= 8000
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = key_decoder_fuzz parameter_file_fuzz parameter_text_fuzz message_loader_fuzz message_name_fuzz \
  browser_key_fuzz face_script_fuzz
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# Running needs only these; the tests add their libraries, the page checker and clang for the fuzz targets.
RUN_PACKAGES = cmake g++ make pkg-config libasound2-dev
# The window face: SDL2 and zlib, the VGA console fonts and Unifont for what they lack.
RUN_PACKAGES += libsdl2-dev zlib1g-dev console-setup-linux psf-unifont
TEST_PACKAGES = $(RUN_PACKAGES) python3 libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev groff man-db \
  clang libclang-rt-14-dev
# The Build-Depends of debian/control (dpkg-buildpackage checks them) and the tools.
DEB_PACKAGES = $(RUN_PACKAGES) dpkg-dev debhelper lintian git
# xterm with x11-utils, whose luit it takes: alone it would pull the luit
# package, which breaks the x11-utils that chromium needs.
XTERM_PACKAGES = x11-utils xterm
SHOT_PACKAGES = $(RUN_PACKAGES) xvfb $(XTERM_PACKAGES) xdotool imagemagick xfonts-base
# The end-to-end test in a real xterm: an X server of its own, X events, a single-byte locale.
TEST_PACKAGES += xvfb $(XTERM_PACKAGES) xdotool locales
# The one in GNU screen, driven through a tmux pane.
TEST_PACKAGES += screen tmux
PACKAGES = $(TEST_PACKAGES)
# What the benchmarks need besides: a paced sound server to hear the program through, and timing.
BENCH_PACKAGES = python3 pulseaudio pulseaudio-utils libasound2-plugins hyperfine
# The browser face: Debian's emscripten, and the console font it builds in.
WEB_PACKAGES = cmake make gzip emscripten console-setup-linux
# Its tests: Debian's Chromium, driven through its chromedriver by Debian's Selenium;
# WebKitGTK through its WebKitWebDriver, the same way; Firefox ESR by
# puppeteer-core on Node.js (see web-test-npm), with a sound server of its own.
WEB_TEST_PACKAGES = $(WEB_PACKAGES) python3 chromium chromium-driver python3-selenium \
  webkit2gtk-driver xvfb firefox-esr nodejs pulseaudio pulseaudio-utils
# make test installs all it needs in one go, so apt weighs them together.
ALL_TEST_PACKAGES = $(TEST_PACKAGES) $(WEB_TEST_PACKAGES)
# The minimal Debian check's own: a chroot, a terminal for the first command, a clone.
CHECK_PACKAGES = debootstrap tmux git
# An older pisko binary whose figures `make bench` prints as well.
BASELINE ?=

.PHONY: web web-serve web-screenshots deps-web deps-web-test deps-test web-test-npm
.PHONY: minimal-debian-check deps-check
.PHONY: run test build deps deps-run deps-deb deps-shots deps-bench unit asan fuzz man-check install uninstall deb screenshots window-screenshots clean bench

# Installs what of $(1) is missing (tools/install_packages.sh says how).
define install_missing
	@tools/install_packages.sh $(1)
endef

deps:
	$(call install_missing,$(TEST_PACKAGES))
deps-run:
	$(call install_missing,$(RUN_PACKAGES))
deps-deb:
	$(call install_missing,$(DEB_PACKAGES))
deps-shots:
	$(call install_missing,$(SHOT_PACKAGES))
deps-bench:
	$(call install_missing,$(ALL_TEST_PACKAGES) $(BENCH_PACKAGES))
deps-web:
	$(call install_missing,$(WEB_PACKAGES))
deps-web-test:
	$(call install_missing,$(WEB_TEST_PACKAGES))
deps-test:
	$(call install_missing,$(ALL_TEST_PACKAGES))

$(BUILD)/CMakeCache.txt: | deps
	cmake --preset release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build --preset release -j $(JOBS)

# The program alone, in a folder of its own: no test libraries, no tests.
$(BUILD_RUN)/CMakeCache.txt: | deps-run
	cmake --preset run

run: deps-run $(BUILD_RUN)/CMakeCache.txt
	cmake --build --preset run -j $(JOBS)
	./$(BUILD_RUN)/pisko $(ARGS)

# All tests (the browser face's in Chromium, Firefox ESR and WebKitGTK among them), then all
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer; meanwhile
# every fuzz target is built and run for FUZZ_SECONDS, all at once, its report
# printed at the end.
test: deps-test build asan man-check web web-test-npm
	@mkdir -p $(BUILD_FUZZ); \
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS) > $(BUILD_FUZZ)/make-fuzz.log 2>&1 & fuzz=$$!; \
	status=0; \
	ctest --preset release -j $(JOBS) || status=1; \
	ctest --preset asan -j $(JOBS) || status=1; \
	wait $$fuzz || status=1; \
	grep -vE "^\[ *[0-9]+%\]|^(Consolidate|Scanning|gmake)" $(BUILD_FUZZ)/make-fuzz.log; \
	exit $$status

# The README's two commands from nothing on a minimal Debian 12 (a chroot made
# by debootstrap, kept between runs), then the packages built, installed and
# purged there; as root. CI runs it beside make test, which does not run it.
minimal-debian-check: deps-check
	tools/minimal_debian_check.sh
deps-check:
	$(call install_missing,$(CHECK_PACKAGES))

# The libFuzzer targets, built by clang with ASan and UBSan, each run for
# FUZZ_SECONDS on its corpus: the found inputs go to $(BUILD_FUZZ)/corpus, the
# kept regression and seed inputs in tests/fuzz_corpus are replayed first.
fuzz: deps
	@[ -f $(BUILD_FUZZ)/CMakeCache.txt ] || cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@echo "== $(FUZZ_TARGETS): $(FUZZ_SECONDS) s, side by side"; \
	pids=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$t tests/fuzz_corpus/$$t; \
	  $(BUILD_FUZZ)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -print_final_stats=1 -artifact_prefix=$(BUILD_FUZZ)/$$t- \
	    $(BUILD_FUZZ)/corpus/$$t tests/fuzz_corpus/$$t 2>$(BUILD_FUZZ)/$$t.log & pids="$$pids $$!"; \
	done; \
	failed=0; set -- $(FUZZ_TARGETS); for pid in $$pids; do \
	  t=$$1; shift; \
	  if wait $$pid; then echo "== $$t"; grep -E "^stat::number_of_executed_units|cov:" $(BUILD_FUZZ)/$$t.log | tail -2; \
	  else echo "== $$t FAILED"; tail -40 $(BUILD_FUZZ)/$$t.log; failed=1; fi; \
	done; exit $$failed

asan: deps
	@[ -f $(BUILD_ASAN)/CMakeCache.txt ] || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# The manual page renders without a single warning.
man-check: deps
	@out=$$(groff -man -ww -z doc/pisko.1 2>&1; LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l doc/pisko.1 2>&1 >/dev/null); \
	if [ -n "$$out" ]; then echo "$$out"; exit 1; fi; echo "doc/pisko.1 renders clean"

# make install [PREFIX=/usr/local] [DESTDIR=/staging] [COMPONENT=terminal]: both
# programs, or with COMPONENT=terminal pisko alone (COMPONENT=window: pisko-window
# and its desktop entry). make uninstall removes what the last install put there.
install: deps-run $(BUILD_RUN)/CMakeCache.txt
	cmake --build $(BUILD_RUN) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_RUN) --prefix $(PREFIX) --strip $(if $(COMPONENT),--component $(COMPONENT))
	@# Under sudo the build folder stays the user's: the next make run writes to it.
	@if [ -n "$${SUDO_UID:-}" ]; then chown -R "$$SUDO_UID:$$SUDO_GID" $(BUILD_RUN); fi

uninstall:
	DESTDIR=$(DESTDIR) cmake -DMANIFEST=$(BUILD_RUN)/install_manifest.txt -P cmake/uninstall.cmake

# The Debian packages, built as Debian builds them (debian/, debhelper, all
# hardening on), from a clean copy of what git holds here (as changed in the
# work tree), in $(BUILD_DEB)/; checked by lintian; the .deb files copied here.
deb: deps-deb
	rm -rf $(BUILD_DEB) && mkdir -p $(BUILD_DEB)/pisko
	git ls-files -z | tar --null --ignore-failed-read -T - -cf - | tar -xf - -C $(BUILD_DEB)/pisko
	cd $(BUILD_DEB)/pisko && dpkg-buildpackage -b -us -uc
	rm -f pisko_*.deb pisko-window_*.deb pisko*-dbgsym_*.*deb
	cp $(BUILD_DEB)/*.deb .
	@for d in pisko_*.deb pisko-window_*.deb; do echo "== $$d"; dpkg-deb -f $$d Package Depends Recommends Suggests; done
	lintian --info --pedantic --fail-on error,warning $(BUILD_DEB)/pisko_*.changes

# The README's pictures, made anew from the running program.
screenshots: deps-shots $(BUILD_RUN)/CMakeCache.txt
	cmake --build --preset run -j $(JOBS)
	tools/screenshots.sh $(BUILD_RUN)/pisko doc

# The window face's pictures, by its own screenshot command: no display needed.
window-screenshots: deps-run $(BUILD_RUN)/CMakeCache.txt
	cmake --build --preset run -j $(JOBS)
	tools/window_screenshots.sh $(BUILD_RUN)/pisko doc

# The figures: the micro-benchmarks, then the real binary's idle wake-ups,
# memory, export speed, start-up time and screen-to-sound lead; then a million
# keys and pointer reports over every screen, memory and descriptors watched;
# then the browser face's figures.
# The programs' figures are those of the binaries as installed: the program-only
# build, stripped, the two side by side.
SHIPPED = $(BUILD_RUN)/shipped
bench: deps-bench $(BUILD)/CMakeCache.txt $(BUILD_RUN)/CMakeCache.txt web
	cmake --build --preset bench -j $(JOBS)
	./$(BUILD)/bench/pisko_bench
	cmake --build --preset run -j $(JOBS)
	mkdir -p $(SHIPPED)
	strip -o $(SHIPPED)/pisko $(BUILD_RUN)/pisko
	strip -o $(SHIPPED)/pisko-window $(BUILD_RUN)/pisko-window
	python3 bench/run_bench.py $(SHIPPED)/pisko $(SHIPPED)/pisko-window $(BASELINE)
	python3 bench/soak.py $(SHIPPED)/pisko 1000000
	/usr/bin/python3 bench/web_bench.py $(BUILD_WEB)/site
	/usr/bin/python3 bench/web_storage_soak.py $(BUILD_WEB)/site 300

# The browser face: the page in $(BUILD_WEB)/site, and the size of each file.
web: deps-web
	@[ -f $(BUILD_WEB)/CMakeCache.txt ] || cmake --preset web
	cmake --build --preset web -j $(JOBS)
	@cd $(BUILD_WEB)/site && for f in *; do \
	  printf '%-12s %9d bytes %9d gzipped\n' "$$f" $$(stat -c %s "$$f") $$(gzip -9c "$$f" | wc -c); done

# The page on this machine only, for trying it in a browser.
web-serve: web
	@echo "Pisko: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(BUILD_WEB)/site $(WEB_PORT)

# puppeteer-core, which drives Firefox for the page's tests, from the npm
# registry at the versions of tests/web/package-lock.json. npm is Debian's
# where Node.js came without one.
web-test-npm: deps-web-test
	@command -v npm >/dev/null || tools/install_packages.sh npm
	@if [ ! -f tests/web/node_modules/.package-lock.json ] || \
	  [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then \
	  cd tests/web && npm ci --no-audit --no-fund; fi

# The browser face's pictures for the README, by headless Chromium.
web-screenshots: web deps-web-test
	/usr/bin/python3 tools/web_screenshots.py $(BUILD_WEB)/site doc

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RUN) $(BUILD_DEB) $(BUILD_FUZZ) $(BUILD_WEB)
