# The two commands of the README:
#   make demo   set up, build, create the demo databases, print the demo statements as PDF
#   make test   set up, build and run the whole suite, then again under ASan and UBSan

PACKAGES := build-essential cmake ninja-build pkg-config sqlite3 libsqlite3-dev \
            libcairo2-dev libfontconfig-dev libfreetype-dev fonts-ipaexfont \
            libgtest-dev poppler-utils
JOBS     ?= $(shell nproc)
BUILD    := build
ASAN     := build-asan
DEMO_CONF ?= $(CURDIR)/demo/package.conf

.PHONY: all deps build build-asan demo demo-db test test-plain test-asan clean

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
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

test: test-plain test-asan

clean:
	rm -rf $(BUILD) $(ASAN)
