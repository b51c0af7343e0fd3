// What the LISP forms of finish, light, rmat and scene share beyond their argument readers.
#pragma once

#include "render/frame/rnd.h"

// The attach option of finish and rmat: the present finish `name` attached to `target` (a
// colour index 1..256, a layer name, a selection set, nil for none) answering T or nil; without
// a target its attachments answered as (layers colour-indexes objects).
int lsp_attach_form(const char* name, const QelItem* target);

struct Material;
struct MapSlot;
// The material properties from `argument` on into `material`, in the order of `keyword`
// ("STANDARD", "GRANITE", "MARBLE", "WOOD"; null: the basic order): RTNORM, or nil after a
// refusal (an unknown keyword is (10,14)).
int mat_lsp_props(const QelItem* argument, Material* material, const char* keyword);
// A map sub-list (file, amount, tile, (scales), (offsets), rotation) into the slot (made when
// missing) and its amount; nil or the empty list leave them: 1, or 0 after a refusal (a seventh
// element: without a message).
int mat_lsp_map(const QelItem* argument, MapSlot** slot, float* amount);
// The reflection map sub-list (file, amount, switch): 1 or 0.
int mat_lsp_reflection_map(const QelItem* argument, Material* material);
