# Entry points for people and CI; CMake does the real work.
JOBS ?= 4

.PHONY: deps configure build test fuzz clean

deps:
	tools/setup-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

clean:
	rm -rf build
