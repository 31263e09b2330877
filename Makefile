# Front doors: `make run` starts the program, `make test` runs every test. Both install what is missing.
JOBS ?= $(shell nproc)

.PHONY: run test build deps lint format clean
deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

run: build
	scripts/run

test: build
	scripts/test

# The format check (also part of `make test`) and clang-tidy's checks, which take minutes.
lint: build
	scripts/lint format tidy

format:
	scripts/lint fix

clean:
	rm -rf build build-asan
