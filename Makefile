# The two set-up commands. Each installs what is missing, configures, builds, then runs.
JOBS ?= $(shell nproc)

.PHONY: run test

run:
	scripts/install-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	build/bin/tumblerun --headless --autoplay --runs 1 --seed 1 --data-dir build/run-data

test:
	scripts/install-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)
