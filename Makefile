# Entry points for people and CI; CMake does the real work.
JOBS ?= $(shell nproc)

.PHONY: deps configure build test fuzz clean run

deps:
	tools/setup-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) fuzz

# Every fuzz target under AddressSanitizer for 60 seconds, all at once.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# Builds the app and starts it on the default library (or QUENBAR_LIBRARY).
run: configure
	cmake --build --preset default -j $(JOBS) --target quenbar
	build/default/app/quenbar

clean:
	rm -rf build
