// What the rules that build lists of nodes share.
#pragma once

#include <memory>

class CKuvList;
class CKuvNode;

// Hands `node` over to the end of `list` (40968 when the list cannot grow).
void KuvAppendNode(CKuvList& list, std::unique_ptr<CKuvNode> node);
