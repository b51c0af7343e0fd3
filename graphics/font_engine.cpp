// The font engine base classes: descriptor data and names, the engine's lists.
#include "graphics/font_engine.h"

#include <cstring>
#include <new>

namespace {

// A heap copy of 8-bit or 16-bit text with its zero; null when memory is exhausted.
void* copy_name(const void* text, bool wide) {
    // Null comes back both for absent text and for a failed allocation, so a caller that must tell
    // them apart checks `text` as well.
    if (text == nullptr) return nullptr;
    std::size_t bytes = 0;
    if (wide) {
        const auto* characters = static_cast<const char16_t*>(text);
        std::size_t length = 0;
        while (characters[length] != 0) ++length;
        // The terminating zero is counted in: a wide name of 3 characters takes (3 + 1) * 2 = 8
        // bytes.
        bytes = (length + 1) * sizeof(char16_t);
    } else {
        bytes = std::strlen(static_cast<const char*>(text)) + 1;
    }
    void* copy = ZD_Allocate(bytes);
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

template <class Element>
Element* element_at(ZT_Font_Position position) {
    return position != nullptr ? static_cast<Element*>(position->element) : nullptr;
}

template <class Element>
Element* advance(ZT_Font_Position& position) {
    if (position == nullptr) return nullptr;
    // The position moves before it is read, so the result is the element after the old position.
    // Past the last node both become null, and further calls keep returning null.
    position = position->next;
    return element_at<Element>(position);
}

// Puts the newest element first, so a walk meets elements in reverse order of adding. On failure
// the list is unchanged and the element still belongs to the caller.
bool push_front(ZT_Font_List_Node*& head, void* element) {
    void* memory = ZD_Allocate(sizeof(ZT_Font_List_Node));
    if (memory == nullptr) return false;
    head = new (memory) ZT_Font_List_Node{element, head};
    return true;
}

// `Element` must be the type that was pushed: the nodes hold untyped pointers, and the cast
// decides which destructor runs.
template <class Element>
void delete_all(ZT_Font_List_Node*& head) {
    while (head != nullptr) {
        ZT_Font_List_Node* node = head;
        // The head moves on before the node is freed, since `next` cannot be read afterwards.
        head = node->next;
        delete static_cast<Element*>(node->element);
        ZT_Object::operator delete(node);
    }
}

}  // namespace

int ZD_Font_Name_Is_Wide(std::int32_t character_set) {
    switch (character_set) {
        case 21:
        case 22:
        case 23:
        case 24:
        case 29:
            return -1;
        default:
            return 0;
    }
}

// The name is copied in depth because each body frees its own in the destructor. When that
// allocation fails, the new body has a null name.
ZT_Font_Descriptor_Data::ZT_Font_Descriptor_Data(const ZT_Font_Descriptor_Data& other)
    : ZT_Counted(other),
      classification(other.classification),
      character_set(other.character_set),
      name(copy_name(other.name, ZD_Font_Name_Is_Wide(other.character_set) != 0)),
      style_code(other.style_code),
      technology(other.technology),
      variable_size(other.variable_size),
      variable_slant(other.variable_slant),
      italic(other.italic),
      variable_weight(other.variable_weight),
      weight(other.weight),
      reserved_code(other.reserved_code),
      proportional(other.proportional),
      spare(other.spare),
      height(other.height) {}

ZT_Font_Descriptor_Data::~ZT_Font_Descriptor_Data() {
    ZT_Object::operator delete(name);
}

ZT_Font_Descriptor::ZT_Font_Descriptor() : data(new ZT_Font_Descriptor_Data) {}

ZT_Font_Classification ZT_Font_Descriptor::classification() {
    return data->classification;
}

void ZT_Font_Descriptor::set_name(const void* text) {
    // The copy is made before the old name is freed, so a failure keeps the old name and `text`
    // may even point into it. The width follows the current character set, which therefore has to
    // be set first.
    void* copy = copy_name(text, ZD_Font_Name_Is_Wide(data->character_set) != 0);
    // A null `text` is no failure: it goes on and clears the name.
    if (copy == nullptr && text != nullptr) return;
    ZT_Font_Descriptor_Data* body = data.write_access();
    if (body == nullptr) {
        ZT_Object::operator delete(copy);
        return;
    }
    // The body written is this descriptor's alone, its name its own copy.
    ZT_Object::operator delete(body->name);
    body->name = copy;
}

void ZT_Font_Object::draw(const ZT_Renderer*, const ZT_Rendition*, const ZT_Point3D*, const char*) {
}

ZT_Font_Engine::~ZT_Font_Engine() {
    delete_all<ZT_Font_Descriptor>(descriptors_);
    delete_all<ZT_Font_Object>(fonts_);
}

// The engine takes ownership even on failure, when the descriptor is deleted at once, so the
// caller must not delete it.
void ZT_Font_Engine::add_descriptor(ZT_Font_Descriptor* descriptor) {
    if (descriptor != nullptr && !push_front(descriptors_, descriptor)) delete descriptor;
}

void ZT_Font_Engine::add_font(ZT_Font_Object* font) {
    if (font != nullptr && !push_front(fonts_, font)) delete font;
}

// Starts a walk that `next_descriptor` continues; null means the list is empty.
ZT_Font_Descriptor* ZT_Font_Engine::first_descriptor(ZT_Font_Position& position) const {
    position = descriptors_;
    return element_at<ZT_Font_Descriptor>(position);
}

ZT_Font_Object* ZT_Font_Engine::first_font(ZT_Font_Position& position) const {
    position = fonts_;
    return element_at<ZT_Font_Object>(position);
}

ZT_Font_Descriptor* ZT_Font_Engine::next_descriptor(ZT_Font_Position& position) const {
    return advance<ZT_Font_Descriptor>(position);
}

ZT_Font_Object* ZT_Font_Engine::next_font(ZT_Font_Position& position) const {
    return advance<ZT_Font_Object>(position);
}

// Reads the element without moving the position. The position must come from the descriptor list,
// as font positions have the same type and the cast is unchecked.
ZT_Font_Descriptor* ZT_Font_Engine::descriptor(ZT_Font_Position position) const {
    return element_at<ZT_Font_Descriptor>(position);
}

ZT_Font_Object* ZT_Font_Engine::font(ZT_Font_Position position) const {
    return element_at<ZT_Font_Object>(position);
}
