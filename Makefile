# The two set-up commands. Each installs what is missing, configures, builds, then runs.
JOBS ?= $(shell nproc)
# How many of the cases that wait on the wall clock (real online rounds) run beside JOBS others.
WAITING_JOBS ?= 4

.PHONY: run test web

# With a display the game opens in a window for a person to play; without one the autopilot
# plays one whole run headless.
ifneq ($(DISPLAY)$(WAYLAND_DISPLAY),)
RUN_HOW := in a window (a display is set); close the window to quit
RUN_FLAGS := --data-dir build/run-data
else
RUN_HOW := headless (no DISPLAY or WAYLAND_DISPLAY): the autopilot plays one run
RUN_FLAGS := --headless --autoplay --runs 1 --seed 1 --data-dir build/run-data
endif

run:
	@echo "make run: playing $(RUN_HOW)"
	scripts/install-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	build/bin/tumblerun $(RUN_FLAGS)

test:
	scripts/install-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	# The web page, for the suite's browser cases (incremental after the first time).
	JOBS=$(JOBS) scripts/build-web
	# More CTest jobs than cores: the cases that work the processor take one of JOBS "cores" each, up to
	# WAITING_JOBS rounds that wait on the wall clock run beside them (tests/WallClockCases.cmake).
	# (At least two: the header check holds two while it compiles on every core.)
	printf '{"version":{"major":1,"minor":0},"local":[{"cores":[{"id":"0","slots":%s}],"waits":[{"id":"0","slots":%s}]}]}\n' \
	  $$(( $(JOBS) > 2 ? $(JOBS) : 2 )) $(WAITING_JOBS) >build/ctest-slots.json
	cd build && TUMBLERUN_REQUIRE_WEB=1 ctest --output-on-failure -j $$(($(JOBS) + $(WAITING_JOBS))) \
	  --resource-spec-file ctest-slots.json
	# The fuzz targets with clang and libFuzzer, each fuzzed a few seconds.
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# The game as a web page in build-web/dist: Debian's sources of its libraries built once with
# Emscripten under build-web/deps, then the game itself.
web:
	scripts/install-deps
	JOBS=$(JOBS) scripts/build-web

# The browser build's folder on a plain static host: `make serve-web WEB_BIND=0.0.0.0 WEB_PORT=8080`
# for a phone on the same network (see the README's browser section).
WEB_BIND ?= 127.0.0.1
WEB_PORT ?= 8080

.PHONY: serve-web
serve-web:
	scripts/serve-web --dir build-web/dist --bind $(WEB_BIND) --port $(WEB_PORT)
