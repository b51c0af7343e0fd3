// CKuvKindOf, the Kind and Clone of a concrete node class: `Self` derives from
// CKuvKindOf<Self, KindValue, Base> and is copied with its copy constructor (which clones what it
// owns through its bases).
#pragma once

#include "sqldriver/syntax/node.h"

template <class Self, int KindValue, class Base>
class CKuvKindOf : public Base {
  public:
    CKuvNode* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
    int Kind() const override { return KindValue; }
};
