// Cutting a topic's text into the pieces the layout places.
#include <memory>

#include "programs/tavrel/hlp_layout.h"
#include "programs/tavrel/hlp_layout_state.h"

namespace {

// A piece owns a copy of what it places, so the list can outlive both the tokeniser and the text
// it was cut from; place() later passes that content on to the layout state.
class WordPiece : public HlpPiece {
  public:
    WordPiece(std::string text, bool in_link) : text_(std::move(text)), in_link_(in_link) {}
    void place(HlpLayoutState& state) const override { state.word(text_, in_link_); }

  private:
    std::string text_;
    bool in_link_;
};

class SpacePiece : public HlpPiece {
  public:
    explicit SpacePiece(int count) : count_(count) {}
    void place(HlpLayoutState& state) const override { state.space(count_); }

  private:
    int count_;
};

class TabPiece : public HlpPiece {
  public:
    void place(HlpLayoutState& state) const override { state.tab(); }
};

class LineEndPiece : public HlpPiece {
  public:
    explicit LineEndPiece(bool soft) : soft_(soft) {}
    void place(HlpLayoutState& state) const override { state.line_end(soft_); }

  private:
    bool soft_;
};

class LinkTargetPiece : public HlpPiece {
  public:
    LinkTargetPiece(std::string target, int kind) : target_(std::move(target)), kind_(kind) {}
    void place(HlpLayoutState& state) const override { state.link_target(target_, kind_); }

  private:
    std::string target_;
    int kind_;
};

class EndPiece : public HlpPiece {
  public:
    void place(HlpLayoutState& state) const override { state.sink.finish(); }
};

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

// The characters from word_start_ up to at_ are the word still being gathered; a step that ends it
// calls emit_word(), which also sets where the next word begins. Each step moves at_ on by at
// least one character, so run() ends.
class Tokeniser {
  public:
    explicit Tokeniser(const std::string& text) : text_(text) {}

    HlpPieces run() {
        while (at_ < text_.size()) step();
        // Text that ends without a separator still has its last word pending. The pieces are then
        // moved out, so a Tokeniser serves one run.
        emit_word(text_.size());
        pieces_.push_back(std::make_unique<EndPiece>());
        return std::move(pieces_);
    }

  private:
    // The 0 past the end matches none of the characters step() looks for, so looking one ahead
    // needs no bounds check.
    char peek(std::size_t at) const { return at < text_.size() ? text_[at] : 0; }

    // The word from its start to `end` (when not empty); the next word starts at `next`.
    void emit_word(std::size_t end, std::size_t next) {
        if (end > word_start_) {
            pieces_.push_back(std::make_unique<WordPiece>(
                text_.substr(word_start_, end - word_start_), in_link_));
        }
        word_start_ = next;
    }
    void emit_word(std::size_t end) { emit_word(end, end + 1); }

    // For example "ab-cd  e" gives the words "ab-" and "cd", a space piece of 2 and the word "e".
    void step() {
        const char c = text_[at_];
        if (c == '\t') {
            emit_word(at_);
            pieces_.push_back(std::make_unique<TabPiece>());
            ++at_;
        } else if (is_line_end(c)) {
            emit_word(at_);
            line_end();
        } else if (c == '\\' && is_line_end(peek(at_ + 1))) {
            // Set before line_end(), which puts the flag into its piece and clears it; the
            // backslash itself ends up in no word.
            soft_ = true;
            emit_word(at_);
            ++at_;
            line_end();
        } else if (c == ' ') {
            emit_word(at_);
            int count = 0;
            while (peek(at_) == ' ') ++count, ++at_;
            pieces_.push_back(std::make_unique<SpacePiece>(count));
            word_start_ = at_;
        } else if (c == '-' || c == '/') {
            // Stepping past the character before emitting leaves it at the end of its word: "a/b"
            // gives "a/" and "b".
            ++at_;
            emit_word(at_, at_);
        } else if (c == '<' && peek(at_ + 1) == '<') {
            // The text before the link goes out before in_link_ changes. word_start_ stays on the
            // "<<", so the brackets belong to the link's first word.
            emit_word(at_, at_);
            in_link_ = true;
            at_ += 2;
        } else if (c == '>' && peek(at_ + 1) == '>' && in_link_) {
            link_end();
        } else {
            ++at_;
        }
    }

    // At a CR or LF: one line-end piece for the run of them, then the comment lines after it.
    void line_end() {
        pieces_.push_back(std::make_unique<LineEndPiece>(soft_));
        soft_ = false;
        skip_line_ends();
        while (peek(at_) == '\\' && peek(at_ + 1) == ' ') {
            while (at_ < text_.size() && !is_line_end(text_[at_])) ++at_;
            skip_line_ends();
        }
        word_start_ = at_;
    }

    void skip_line_ends() {
        while (at_ < text_.size() && is_line_end(text_[at_])) ++at_;
    }

    // At ">>" of a link: the link's last word, then its target up to a blank, ">" or "]" (or
    // the end of the text).
    void link_end() {
        // The whole run of ">" goes into the link's last word: "<<see>>topic]" gives the word
        // "<<see>>" and the target "topic" of kind 0, and the "]" is dropped; with ">" in its
        // place the kind is 1.
        std::size_t end = at_;
        while (peek(end) == '>') ++end;
        emit_word(end, end);
        in_link_ = false;
        std::size_t stop = end;
        while (stop < text_.size() && text_[stop] != ' ' && text_[stop] != '>' &&
               text_[stop] != ']') {
            ++stop;
        }
        const int kind = peek(stop) == '>' ? 1 : 0;
        pieces_.push_back(std::make_unique<LinkTargetPiece>(text_.substr(end, stop - end), kind));
        at_ = stop < text_.size() ? stop + 1 : stop;
        word_start_ = at_;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    std::size_t word_start_ = 0;
    bool in_link_ = false;
    bool soft_ = false;
    HlpPieces pieces_;
};

}  // namespace

HlpPieces hlp_tokenise(const std::string& text) {
    return Tokeniser(text).run();
}
