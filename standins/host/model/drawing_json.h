// Drawings on disk: the model's drawing (entities, block definitions, tables, system variables
// and the UCS) as JSON of our own.
//
//   {
//     "format": "quill-drawing", "version": 1,
//     "variables": { "CLAYER": "WALLS", "LUPREC": 2, "LASTPOINT": [1, 2, 0] },
//     "ucs": { "origin": [0, 0, 0], "x": [1, 0, 0], "y": [0, 1, 0] },
//     "tables": { "LAYER": [ [[2, "0"], [70, 0], [62, 7], [6, "CONTINUOUS"]] ], ... },
//     "blocks": [ { "name": "DOOR", "entities": [ <entity>, ... ] } ],
//     "entities": [ <entity>, ... ]
//   }
//   <entity>: { "handle": "2A", "erased": false, "groups": [[0, "LINE"], [8, "0"],
//               [10, [0, 0, 0]], [11, [3, 4, 0]]], "xdata": { "APP": [[1000, "note"]] } }
//
// A group is [code, value]: a string, a number (integer or real by the code) or a point of two
// or three numbers; entity names are {"handle": "2A"}. Variables hold the ones that differ from
// their defaults; the BLOCK table follows from the blocks. A block's entities run from its BLOCK
// to its ENDBLK.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "standins/host/model/host_model.h"

namespace quillhost::model {

// A model holding the drawing of `text`; null with `error` set for text that is not a drawing
// (malformed JSON, unknown groups, values of the wrong kind, names of missing handles).
std::unique_ptr<HostModel> read_drawing(std::string_view text, std::string& error,
                                        HostModel::Settings settings = {});

// The drawing of `model`, indented by two spaces, ending in a newline.
std::string write_drawing(const HostModel& model);

}  // namespace quillhost::model
