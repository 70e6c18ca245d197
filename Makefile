# Entry points for people and CI; CMake does the real work.
JOBS ?= $(shell nproc)

.PHONY: deps configure build test fuzz clean run perf texts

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

# The editor measurement on a fresh 150,000-word fixture under a virtual display; the
# fixture and the picture of the manuscript land in build/default/perf.
PERF_NOVEL ?= ../shared/data/a-study-in-scarlet.txt
perf: configure
	cmake --build --preset default -j $(JOBS) --target quenbar quenbar-perf-fixture
	rm -rf build/default/perf
	mkdir -p build/default/perf
	build/default/tools/perf-fixture/quenbar-perf-fixture $(PERF_NOVEL) build/default/perf/fixture.sqlite
	QUENBAR_PERF_CAPTURE_DIR=build/default/perf xvfb-run -a -s "-screen 0 1600x1000x24" \
		build/default/app/quenbar --perf build/default/perf/fixture.sqlite

clean:
	rm -rf build

# Every interface text the program looks up while the tests and the self check run, in a
# build that records them, compared with the sources' harvest and the dictionaries.
RECORDED = $(CURDIR)/build/texts/recorded.txt
texts: deps
	cmake --preset default -B build/texts -DQUENBAR_RECORD_TEXTS=ON
	cmake --build build/texts -j $(JOBS)
	rm -f $(RECORDED)
	QUENBAR_RECORDED_TEXTS=$(RECORDED) ctest --test-dir build/texts -j $(JOBS)
	QUENBAR_RECORDED_TEXTS=$(RECORDED) xvfb-run -a build/texts/app/quenbar --smoke
	tools/texts/texts recorded $(RECORDED)
