// The plain formats of the dialog service: dialog files and scripted runs. Both are lines of
// words; "#" starts a comment line; a word with blanks is written in double quotes, where a
// backslash makes the next character plain; attributes are name=value words.
//
// Dialog file:
//   dialog <name> [attribute=value ...]
//   tile <key> <kind> [attribute=value ...]      kinds: button toggle radio_cluster
//   ...                                          radio_button (cluster=<key>) edit_box
//   end                                          popup_list list_box (multiple_select=true)
//                                                slider image image_button text
// The attribute "value" is the initial value; "width" and "height" give an image's raster.
//
// Script: steps per dialog name and occurrence (counted from 1 for each name):
//   run <dialog name> [occurrence]
//   set <key> <value> [reason]    sets the value and fires the tile's action (reason 1)
//   press <key>                   fires a button's action
//   pick <key> <x> <y>            fires an image tile's action at x, y
//   dclick <key> <item>           selects a list item and fires with reason 4
//   expect <key> <value>          the tile's value must be this (the dialog's name: its title)
//   expect_item <key> <n> <text>  a list's item n (from 0) must be this
//   expect_items <key> <count>    the list must hold this many items
//   expect_mode <key> <mode>      the tile must be as mode_tile's mode left it: 0 enabled,
//                                 1 disabled, 2 the focus, 3 its text selected, 4 highlighted
//   expect_pixel <key> <x> <y> <colour>
//   expect_slide <key> "<x> <y> <width> <height> <slide>"   the image's last slide drawn
//   done <status>                 the dialog must have ended with this status
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillhost::dialogs {

struct TileSpec {
    std::string key;
    std::string kind;
    std::map<std::string, std::string> attributes;
};

struct DialogSpec {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<TileSpec> tiles;
};

struct ScriptStep {
    std::string verb;                // set, press, pick, dclick, expect..., done
    std::vector<std::string> words;  // what follows the verb
};

using Script = std::map<std::pair<std::string, int>, std::vector<ScriptStep>>;

// The words of one line; nothing for a line with an open quote.
std::optional<std::vector<std::string>> split_words(std::string_view line);

// Each gives what it read, or nothing with `error` naming the line and what is wrong.
std::optional<std::vector<DialogSpec>> parse_dialog_file(std::string_view text, std::string& error);
std::optional<Script> parse_script(std::string_view text, std::string& error);

}  // namespace quillhost::dialogs
