# The two commands of the README:
#   make demo   set up, build, create the demo databases, print the demo statements as PDF
#   make test   set up, build and run the whole suite, then again under ASan (with
#               LeakSanitizer) and UBSan

PACKAGES := build-essential cmake ninja-build pkg-config sqlite3 libsqlite3-dev \
            libcairo2-dev libfontconfig-dev libfreetype-dev fonts-ipaexfont \
            libgtest-dev poppler-utils qpdf clang libclang-rt-14-dev
JOBS     ?= $(shell nproc)
BUILD    := build
ASAN     := build-asan
FUZZ     := build-fuzz
FUZZ_TIME ?= 30
FUZZ_TARGETS := conditions conf record cp932 editors
DEMO_CONF ?= $(CURDIR)/demo/package.conf

.PHONY: all deps build build-asan build-fuzz fuzz demo demo-db test test-plain test-asan format-check clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing Debian packages; run as root:"; \
	    echo "  apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNOVIK_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)

demo-db: build
	bash db/build_db.sh $(BUILD)/demo-db

demo: demo-db
	@mkdir -p $(BUILD)/demo-run $(BUILD)/demo-output
	@sh demo/run.sh $(BUILD)/bin $(DEMO_CONF); rc=$$?; \
	  echo "statements written to $(BUILD)/demo-output (log: $(BUILD)/demo-run/novik.log)"; \
	  exit $$rc

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

test: test-plain test-asan

# libFuzzer targets of tests/fuzz, built with clang under ASan + UBSan; each
# runs FUZZ_TIME seconds from its seed corpus in tests/fuzz/corpus/NAME (new
# inputs go to build-fuzz/corpus). Any crash, sanitizer report or leak fails.
build-fuzz: deps
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DNOVIK_FUZZ=ON -DNOVIK_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_all

fuzz: build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/crash; \
	  echo "fuzz: $$t for $(FUZZ_TIME) s"; \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(FUZZ)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ)/crash/$$t- $(FUZZ)/corpus/$$t tests/fuzz/corpus/$$t \
	    > $(FUZZ)/$$t.log 2>&1 || { tail -40 $(FUZZ)/$$t.log; echo "fuzz: $$t failed"; exit 1; }; \
	  grep -h "stat::number_of_executed_units\|Done " $(FUZZ)/$$t.log | tail -1; \
	done

# clang-format of the C++ files changed on this branch (.ci/check-format).
format-check:
	@command -v clang-format >/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-format; \
	  else echo "clang-format missing; run as root: apt-get install -y clang-format"; exit 1; fi; }
	bash .ci/check-format $(FORMAT_BASE)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
