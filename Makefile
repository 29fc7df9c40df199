# The two commands of the README: `make test` and `make demo`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
DEB_PKGS   := cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libtomlplusplus-dev

.PHONY: all deps configure build test demo bench clean

all: build

# Installs what the build needs when we may, otherwise says exactly what to run and stops.
deps:
	@missing=""; \
	for p in $(DEB_PKGS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing the missing packages:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing || exit 1; \
	  else \
	    echo "The build needs packages that are not installed. Install them with:"; \
	    echo ""; \
	    echo "    sudo apt-get install -y$$missing"; \
	    echo ""; \
	    exit 1; \
	  fi; \
	fi

# A build directory is configured once; CMAKE_ARGS or BUILD_TYPE given to make configure it again.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ] || [ "$(origin BUILD_TYPE)" != file ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	./demo/run-demo.sh $(BUILD)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAKVERO_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	./bench/run.sh $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
