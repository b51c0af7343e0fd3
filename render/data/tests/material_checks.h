// Deep comparison of materials in every field the extended data stores, and seeded random
// materials that fill every one of them.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "render/data/material.h"

// The first stored field in which the two differ, as its path ("diffuse.map.mask.kind"), or
// the empty text. File map filters and the refraction kind are not stored and not compared.
std::string material_difference(const Material& a, const Material& b);
std::string chain_difference(const NamedChunk* a, const NamedChunk* b);

// A material with every channel kind, maps with masks, named lists and chunk chains of the
// lengths that matter to the 127-byte items, chosen by `seed`.
Material* random_material(std::uint32_t seed);
