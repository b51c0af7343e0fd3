// The steps of the render-data initialisation (dispatch code 120) in files of their own.
#pragma once

#include <string>
#include <vector>

#include "render/frame/rnd.h"

// The text style "UMBREL" of the render blocks' attributes, made when missing: 1, or 0 after
// message (97,18) or (97,19).
int style_ensure();
// The older CAMERA references of `set` turned into named views and erased: RTNORM.
int camera_convert(const HostName* set);
// The older SHOT references of `set` made scene records and erased.
void shot_convert(const HostName* set);
// The texts of the attributes that follow a reference, in order.
std::vector<std::string> ref_attribute_texts(const HostName* reference);
// A text's number as "%lf" reads it, else `fallback`.
double attribute_real(const std::string& text, double fallback);
