# The two commands of the README, `make play` and `make test`, and installing:
# `make install` and `make uninstall` (PREFIX, default /usr/local; DESTDIR).
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: play test deps build clean window install uninstall fuzz

deps:
	@sh scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/kelvara --data $(BUILD)/data $(ARGS)

window: build
	./$(BUILD)/kelvara --window --data $(BUILD)/data $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The fuzz targets, each run SECONDS on its seeds (see scripts/fuzz.sh).
SECONDS ?= 60
fuzz: build
	FUZZ_DATA=$(BUILD)/data JOBS=$(JOBS) sh scripts/fuzz.sh $(SECONDS)

# Needs no build: it reads the manifest the install left under the prefix.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

clean:
	rm -rf $(BUILD)
