// CNLAYER: chooses the current construction layer by name, by stepping through the existing
// construction layers with their construction entities highlighted, or by making a new one;
// without an answer it reports the current one. Construction layer names begin with "CN_".
#pragma once

#include <string>

// The handler of CNLAYER and C:CNLAYER. 1.
int cnl_cnlayer();

// Offers the "CN_" layers of the scan mode (kCnlScanHolding or kCnlScanEmpty) but the current
// construction layer one by one, each shown with its construction entities highlighted: 1 when
// one was accepted (it becomes the current construction layer) or the user broke off, 0 when
// every one was declined or none qualified. A layer made visible to be offered and declined is
// hidden again.
int cnl_choose_layer(int mode);

// A Yes or No: 1 yes, 0 no, -1 broken off; an Enter is yes when `enter_means_yes`.
int cnl_ask_yes_no(bool enter_means_yes);

// A layer name, upper-cased and held whole, with "CN_" put before it unless it begins so: 1 a
// name was given, 0 an empty answer, -1 the prompt failed.
int cnl_ask_layer_name(const char* prompt, std::string& name);
