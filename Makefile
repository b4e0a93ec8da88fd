# Everything from a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = key_decoder_fuzz parameter_file_fuzz message_loader_fuzz message_name_fuzz
JOBS ?= $(shell nproc)
ARGS ?=
PACKAGES = cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev libvterm-dev \
  clang libclang-rt-14-dev

.PHONY: run test build deps unit asan fuzz clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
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

# All tests, then all tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target for FUZZ_SECONDS.
test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)

# The libFuzzer targets, built by clang with ASan and UBSan, each run for
# FUZZ_SECONDS on its corpus: the found inputs go to $(BUILD_FUZZ)/corpus, the
# kept regression and seed inputs in tests/fuzz_corpus are replayed first.
fuzz: deps
	@[ -f $(BUILD_FUZZ)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPISKO_FUZZ=ON -DPISKO_SANITIZE=ON -DPISKO_TESTS=OFF -DPISKO_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$t tests/fuzz_corpus/$$t; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  $(BUILD_FUZZ)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -print_final_stats=1 -artifact_prefix=$(BUILD_FUZZ)/$$t- \
	    $(BUILD_FUZZ)/corpus/$$t tests/fuzz_corpus/$$t 2>$(BUILD_FUZZ)/$$t.log \
	    || { tail -40 $(BUILD_FUZZ)/$$t.log; exit 1; }; \
	  grep -E "^stat::number_of_executed_units|cov:" $(BUILD_FUZZ)/$$t.log | tail -2; \
	done

asan: deps
	@[ -f $(BUILD_ASAN)/CMakeCache.txt ] || cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DPISKO_SANITIZE=ON -DPISKO_BENCH=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
