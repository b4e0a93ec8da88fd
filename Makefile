# Everything from a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc)
ARGS ?=
PACKAGES = cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev libvterm-dev
# What the benchmarks need besides: a paced sound server to hear the program through, and timing.
BENCH_PACKAGES = python3 pulseaudio pulseaudio-utils libasound2-plugins hyperfine
# An older pisko binary whose figures `make bench` prints as well.
BASELINE ?=

.PHONY: run test build deps unit asan clean bench

deps:
	@missing=$$(for p in $(PACKAGES) $(EXTRA_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  SUDO=$$( [ "$$(id -u)" -eq 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/pisko $(ARGS)

# All tests, then all tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

asan: deps
	@[ -f $(BUILD_ASAN)/CMakeCache.txt ] || cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DPISKO_SANITIZE=ON -DPISKO_BENCH=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The figures: the micro-benchmarks, then the real binary's idle wake-ups,
# memory, export speed, start-up time and screen-to-sound lead.
bench:
	$(MAKE) deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"
	$(MAKE) build
	./$(BUILD)/bench/pisko_bench
	python3 bench/run_bench.py $(BUILD)/pisko $(BASELINE)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
