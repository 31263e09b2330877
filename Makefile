# Front doors: `make run` starts the program, `make test` runs every test. Both install what is missing.
JOBS ?= $(shell nproc)

.PHONY: run test build deps format clean
deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

run: build
	scripts/run

test: build
	scripts/test

format:
	find src platform context tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan
