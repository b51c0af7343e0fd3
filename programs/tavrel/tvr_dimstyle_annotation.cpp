// The annotation dialog: prefix and suffix, tolerances, the text's style, height and colour,
// gap and rounding, and the primary and alternate units dialogs it opens.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Edits the text side of a dimension style in a modal dialog. dstyle_annotation takes the values
// to show, publishes an AnnotationRun through annotation_run for the handlers, and starts the
// dialog. While it is open, edits live in the tiles, in the run's method and units, and in the
// session's memories. accept_annotation reads the tiles again into a copy and replaces
// session->working only after the last check has passed, so a cancelled or refused dialog leaves
// the working copy as it was. dstyle_split_post and dstyle_join_post convert between a stored text
// and its prefix and suffix tiles.
constexpr int kPostTooLong = 21;
constexpr int kLongestWithPrefix = 13;
constexpr int kLongestSuffix = 15;
// What the host keeps of DIMPOST and DIMAPOST: the visible lengths above keep a joined text
// within it, a visible character being at most the seven bytes of a \U+ sequence.
constexpr int kLongestPost = 127;
constexpr int kLongestCharacter = 7;
// 13 * 7 + 2 = 93, the 2 being the "<>" or "[]" between prefix and suffix, and 15 * 7 = 105; both
// stay within 127.
static_assert(kLongestWithPrefix * kLongestCharacter + 2 <= kLongestPost &&
              kLongestSuffix * kLongestCharacter <= kLongestPost);

// The invalid-value bits of the text height factor and the text height.
constexpr int kTextFactorMark = 1;
// A bit of its own within memories.invalid, so a bad height does not mark the factor as bad too.
constexpr int kTextHeightMark = 2;

// Tolerance methods: none, symmetrical, deviation, limits, basic.
constexpr int kNoTolerance = 0;
constexpr int kSymmetrical = 1;
constexpr int kDeviation = 2;
constexpr int kLimits = 3;
constexpr int kBasic = 4;
constexpr int kMethodCount = 5;

// Which of "tolj", "tm", "tp", "tfac" each method uses.
constexpr const char* kToleranceTiles[] = {"tolj", "tm", "tp", "tfac"};
// Rows follow the method numbers, columns follow kToleranceTiles. Symmetrical leaves "tm" out
// because store_method fills the minus value from the plus value.
constexpr bool kMethodTiles[kMethodCount][4] = {{false, false, false, false},
                                                {true, false, true, true},
                                                {true, true, true, true},
                                                {false, true, true, true},
                                                {false, false, false, false}};

// The pictures of the primary and alternate text by method and justification row.
constexpr const char* kPrimarySlides[kMethodCount][3] = {
    {"dstyle(dimatp9)", "dstyle(dimatp9)", "dstyle(dimatp9)"},
    {"dstyle(dimatp3)", "dstyle(dimatp2)", "dstyle(dimatp1)"},
    {"dstyle(dimatp5)", "dstyle(dimatp4)", "dstyle(dimatp6)"},
    {"dstyle(dimatp8)", "dstyle(dimatp8)", "dstyle(dimatp8)"},
    {"dstyle(dimatp7)", "dstyle(dimatp7)", "dstyle(dimatp7)"}};
// The columns are "tolj" rows, so the first stands for DIMTOLJ 2. Methods that do not use "tolj"
// repeat one picture, which makes the row irrelevant for them.
constexpr const char* kAlternateSlides[kMethodCount][3] = {
    {"dstyle(dimata9)", "dstyle(dimata9)", "dstyle(dimata9)"},
    {"dstyle(dimata3)", "dstyle(dimata2)", "dstyle(dimata1)"},
    {"dstyle(dimata5)", "dstyle(dimata4)", "dstyle(dimata6)"},
    {"dstyle(dimata8)", "dstyle(dimata8)", "dstyle(dimata8)"},
    {"dstyle(dimata7)", "dstyle(dimata7)", "dstyle(dimata7)"}};

// The "tolj" rows stand for DIMTOLJ 2, 1, 0.
constexpr int kJustificationRows = 3;

// A prefix and suffix pair of tiles and the value they edit.
struct PostPair {
    const char* prefix;
    const char* suffix;
    // The two characters that stand between prefix and suffix in the stored text.
    const char* kind;
    // Index into DimStyleVars::texts.
    int text;
};
constexpr PostPair kPost{"post_1", "post_2", "<>", kDimPost};
constexpr PostPair kAlternatePost{"apost_1", "apost_2", "[]", kDimApost};

char kAnnotationTopic[] = "annotation_dialog";

// The run in progress (one at a time).
struct AnnotationRun {
    DimStyleSession* session;
    // Starts as a copy of the values shown. Only the fields listed in copy_units are taken back
    // from it, and only at OK.
    DimStyleVars units;  // what the units dialogs edit
    int method;
};
// Points at a local of dstyle_annotation, so it is valid only while that function runs; the
// helpers below use it without a null test.
AnnotationRun* annotation_run = nullptr;

DimStyleMemories& annotation_memories() {
    return annotation_run->session->memories;
}

// The result indexes the picture tables, so a row such as -1 is pulled into 0..2.
int justification_row(QelDialog dialog) {
    return std::clamp(dstyle_row(dialog, "tolj"), 0, kJustificationRows - 1);
}

void draw_tolerance(QelDialog dialog) {
    const int method = annotation_run->method;
    const int row = method == kSymmetrical || method == kDeviation ? justification_row(dialog) : 0;
    const int y = method == kDeviation ? -1 : -3;
    dstyle_draw_picture(dialog, "post_icon1", kPrimarySlides[method][row], 0, 22, y);
    dstyle_draw_picture(dialog, "post_icon2", kAlternateSlides[method][row], 0, 22, y);
}

void enable_tolerance(QelDialog dialog) {
    for (int i = 0; i < 4; ++i) {
        dstyle_enable(dialog, kToleranceTiles[i], kMethodTiles[annotation_run->method][i]);
    }
}

void enable_alternate(QelDialog dialog, bool on) {
    dstyle_enable(dialog, "annot_unitsa", on);
    dstyle_enable(dialog, "apost", on);
}

// Shared by the method popup, the justification popup, the two pictures and "alt". A change of
// justification matches none of the branches and only redraws the pictures.
void tolerance(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    if (key == "alt") {
        enable_alternate(dialog, dstyle_toggle(dialog, "alt") != 0);
        return;
    }
    if (key == "toltypes") {
        annotation_run->method = std::clamp(dstyle_row(dialog, "toltypes"), 0, kMethodCount - 1);
        enable_tolerance(dialog);
    } else if (key == "post_icon1" || key == "post_icon2") {
        // A click on a picture steps to the next method and wraps from basic (4) to none (0). The
        // popup did not cause this change, so its row is set as well.
        annotation_run->method = (annotation_run->method + 1) % kMethodCount;
        enable_tolerance(dialog);
        dstyle_set_row(dialog, "toltypes", annotation_run->method);
    }
    draw_tolerance(dialog);
}

// The pair's prefix and suffix fit: with a prefix at most 13 visible characters together,
// without one a suffix of at most 15. Else message 2:21 and the tile `offending` is pointed at.
bool post_fits(QelDialog dialog, const PostPair& pair, const char* offending, bool in_ok) {
    const std::string prefix = dstyle_tile_text(dialog, pair.prefix);
    const std::string suffix = dstyle_tile_text(dialog, pair.suffix);
    const int length = dstyle_visible_length(prefix) + dstyle_visible_length(suffix);
    // A prefix brings in the two mark characters, hence the limit lower by two: a 14-character
    // suffix passes alone but not beside an empty-looking total of 14 that includes a prefix.
    const bool fits = prefix.empty() ? length <= kLongestSuffix : length <= kLongestWithPrefix;
    if (fits) return true;
    dstyle_show_message(dialog, kTvrDimStyleModule, kPostTooLong);
    dstyle_point_at(dialog, offending, in_ok);
    return false;
}

void length_check(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    // The keys of the alternate pair begin with 'a'. The result is ignored because this is only an
    // early warning; read_post checks again at OK.
    post_fits(dialog, key[0] == 'a' ? kAlternatePost : kPost, key.c_str(), false);
}

void edit_check(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    DimStyleMemories& memory = annotation_memories();
    const int places = annotation_run->session->luprec;
    // The height and the factor must be positive. Their last values and invalid bits are kept in
    // the memories, where accept_annotation looks them up.
    if (key == "txt") {
        dstyle_edit_positive(dialog, "txt", kDimCurrentUnits, places, &memory.last_text_height,
                             &memory.invalid, kTextHeightMark);
    } else if (key == "tfac") {
        dstyle_edit_positive(dialog, "tfac", kDimCurrentUnits, places, &memory.last_text_factor,
                             &memory.invalid, kTextFactorMark);
    } else {
        // The tolerances may have either sign; the gap and the rounding may not be negative.
        const int rule = key == "tp" || key == "tm" ? kDimAnySign : kDimNotNegative;
        // Thrown away after the check: accept_annotation reads the tile again for the value it
        // stores.
        double value = 0.0;
        dstyle_read_real(dialog, key.c_str(), &value, rule, false, kDimCurrentUnits);
    }
}

void units(const QelDlgCallbackPacket* packet) {
    tvr_clear_error_tile(packet->dialog);
    // Works on the run's copy, not on session->working, so units changes are lost when this dialog
    // is cancelled.
    dstyle_units(annotation_run->session, &annotation_run->units,
                 dstyle_key_of(packet) == "annot_unitsp");
}

// The pair's text at OK into `*text`: 0 when it does not fit.
int read_post(QelDialog dialog, const PostPair& pair, std::string* text) {
    // With no prefix the suffix alone must be too long, so that is the tile to point at. `*text`
    // is left unchanged on refusal.
    const std::string prefix = dstyle_tile_text(dialog, pair.prefix);
    if (!post_fits(dialog, pair, prefix.empty() ? pair.suffix : pair.prefix, true)) return 0;
    *text = dstyle_join_post(prefix, dstyle_tile_text(dialog, pair.suffix), pair.kind);
    return 1;
}

void store_method(DimStyleVars* values, int method) {
    double* reals = values->reals;
    std::int32_t* integers = values->integers;
    // The sign of DIMGAP is how basic is stored. Taking the magnitude first lets none and basic
    // set the sign whatever it was: 0.09 becomes -0.09 for basic and 0.09 again for none.
    const double gap = std::fabs(reals[kDimGap]);
    integers[kDimTol] = method == kSymmetrical || method == kDeviation ? 1 : 0;
    integers[kDimLim] = method == kLimits ? 1 : 0;
    // The "tm" tile is disabled for symmetrical, so its old content must not survive; equal values
    // are also what makes method_of read the style back as symmetrical.
    if (method == kSymmetrical) reals[kDimTm] = reals[kDimTp];
    if (method == kNoTolerance) reals[kDimGap] = gap;
    if (method == kBasic) reals[kDimGap] = -gap;
}

// The units memory: the values the units dialogs edit.
constexpr int kUnitsIntegers[] = {kDimUnit, kDimAunit, kDimDec,  kDimZin,   kDimTdec, kDimTzin,
                                  kDimAltu, kDimAltd,  kDimAltz, kDimAlttd, kDimAlttz};
// Copies only the units fields. The rest of the run's copy dates from the opening of the dialog
// and would overwrite what the tiles were just read for.
void copy_units(DimStyleVars* to, const DimStyleVars& from) {
    for (int index : kUnitsIntegers) to->integers[index] = from.integers[index];
    to->reals[kDimLfac] = from.reals[kDimLfac];
    to->reals[kDimAltf] = from.reals[kDimAltf];
}

void accept_annotation(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    DimStyleSession* session = annotation_run->session;
    if (!dstyle_style_changeable(dialog, *session)) return;
    // A copy, so that a refusal halfway down leaves the session untouched.
    DimStyleVars values = session->working;
    double* reals = values.reals;
    std::int32_t* integers = values.integers;
    DimStyleMemories& memory = annotation_memories();
    // The chain stops at the first tile refused. Mind the opposite results: dstyle_read_real is
    // non-zero on refusal, read_post and dstyle_positive_at_ok are zero.
    if (!read_post(dialog, kPost, &values.texts[kDimPost]) ||
        dstyle_read_real(dialog, "tp", &reals[kDimTp], kDimAnySign, true, kDimCurrentUnits) ||
        dstyle_read_real(dialog, "tm", &reals[kDimTm], kDimAnySign, true, kDimCurrentUnits) ||
        !dstyle_positive_at_ok(dialog, "tfac", kDimCurrentUnits, memory.last_text_factor,
                               (memory.invalid & kTextFactorMark) != 0, &reals[kDimTfac])) {
        return;
    }
    // The rows run backwards: row 0 is DIMTOLJ 2 and row 2 is DIMTOLJ 0.
    integers[kDimTolj] = kJustificationRows - 1 - justification_row(dialog);
    // Has to come after "tp" is read, which symmetrical copies, and before the gap is read, which
    // takes over the sign set here.
    store_method(&values, annotation_run->method);
    integers[kDimAlt] = dstyle_toggle(dialog, "alt");
    if (!read_post(dialog, kAlternatePost, &values.texts[kDimApost])) return;
    const int style = dstyle_row(dialog, "txsty");
    const std::vector<std::string>& styles = memory.text_styles;
    // With no valid row selected the style name already in the working copy stays.
    if (style >= 0 && style < static_cast<int>(styles.size())) {
        values.texts[kDimTxsty] = styles[static_cast<std::size_t>(style)];
    }
    // The tile shows the magnitude only, so it is read apart and given its sign below: a stored
    // -0.09 and a typed 0.2 become -0.2.
    double gap = 0.0;
    if (!dstyle_positive_at_ok(dialog, "txt", kDimCurrentUnits, memory.last_text_height,
                               (memory.invalid & kTextHeightMark) != 0, &reals[kDimTxt]) ||
        dstyle_read_real(dialog, "gap", &gap, kDimNotNegative, true, kDimCurrentUnits)) {
        return;
    }
    // A new gap keeps the sign that stands for the basic tolerance.
    if (std::fabs(reals[kDimGap]) != gap) reals[kDimGap] = reals[kDimGap] < 0.0 ? -gap : gap;
    if (!dstyle_read_colour(dialog, "clrt", &integers[kDimClrt]) ||
        dstyle_read_real(dialog, "rnd", &reals[kDimRnd], kDimNotNegative, true, kDimCurrentUnits)) {
        return;
    }
    copy_units(&values, annotation_run->units);
    // The one place where the session's values change; every return above it leaves them alone.
    session->working = values;
    dstyle_accept_group(session, kDimAnnotationGroup);
    qel_dlg_done(dialog, 1);
}

// The drawing's text styles, sorted, read once a run.
const std::vector<std::string>& text_styles() {
    DimStyleMemories& memory = annotation_memories();
    if (memory.text_styles_read) return memory.text_styles;
    // An argument of 1 starts the table from its beginning and 0 goes on to the next record.
    for (QelItem* record = qel_tablenext("STYLE", 1); record != nullptr;
         record = qel_tablenext("STYLE", 0)) {
        const QelItem* name = tvr_find_item(record, 2);
        if (name != nullptr && name->value.string != nullptr) {
            // The name is copied because the record that holds it is freed below.
            memory.text_styles.emplace_back(name->value.string);
        }
        qel_freelist(record);
    }
    // Sorted before it is shown, since the popup row doubles as the index into this vector when
    // accept_annotation looks the name up.
    std::stable_sort(memory.text_styles.begin(), memory.text_styles.end(),
                     [](const std::string& a, const std::string& b) {
                         return tvr_class_sorts_before(a.c_str(), b.c_str());
                     });
    memory.text_styles_read = true;
    return memory.text_styles;
}

void show_text_styles(QelDialog dialog, const std::string& current) {
    const std::vector<std::string>& styles = text_styles();
    qel_dlg_list_start(dialog, "txsty", 3, 0);
    for (const std::string& style : styles) qel_dlg_list_add(style.c_str());
    qel_dlg_list_end();
    // A current style that is not in the drawing's table selects no row here.
    const auto found = std::find(styles.begin(), styles.end(), current);
    if (found != styles.end())
        dstyle_set_row(dialog, "txsty", static_cast<int>(found - styles.begin()));
}

void show_post(QelDialog dialog, const PostPair& pair, const std::string& text) {
    std::string prefix;
    std::string suffix;
    dstyle_split_post(text, &prefix, &suffix, pair.kind);
    qel_dlg_set_tile(dialog, pair.prefix, prefix.c_str());
    qel_dlg_set_tile(dialog, pair.suffix, suffix.c_str());
}

int method_of(const DimStyleVars& values) {
    // Tested in this order, DIMTOL wins over DIMLIM, and the sign of the gap counts only when both
    // are 0. Values of 0.1 and 0.2 are a deviation, 0.1 and 0.1 symmetrical.
    if (values.integers[kDimTol] != 0) {
        return values.reals[kDimTp] != values.reals[kDimTm] ? kDeviation : kSymmetrical;
    }
    if (values.integers[kDimLim] != 0) return kLimits;
    return values.reals[kDimGap] < 0.0 ? kBasic : kNoTolerance;
}

void show_annotation(QelDialog dialog, const DimStyleVars& values) {
    const double* reals = values.reals;
    const std::int32_t* integers = values.integers;
    show_post(dialog, kPost, values.texts[kDimPost]);
    show_post(dialog, kAlternatePost, values.texts[kDimApost]);
    for (const auto& [key, index] :
         {std::pair{"rnd", kDimRnd}, std::pair{"tp", kDimTp}, std::pair{"tm", kDimTm},
          std::pair{"tfac", kDimTfac}, std::pair{"txt", kDimTxt}}) {
        dstyle_show_real(dialog, key, reals[index], kDimCurrentUnits);
    }
    // Rounding and the tile "alts" are disabled for the angular family.
    const bool angular = annotation_run->session->family == kDimAngular;
    dstyle_enable(dialog, "rnd", !angular);
    dstyle_enable(dialog, "alts", !angular);
    dstyle_set_toggle(dialog, "alt", integers[kDimAlt]);
    enable_alternate(dialog, integers[kDimAlt] != 0);
    dstyle_set_row(dialog, "toltypes", annotation_run->method);
    // The reverse of the mapping in accept_annotation, clamped first: a stored 5 counts as 2 and
    // selects row 0.
    dstyle_set_row(
        dialog, "tolj",
        kJustificationRows - 1 - std::clamp(integers[kDimTolj], 0, kJustificationRows - 1));
    dstyle_bind_colour(dialog, "clrt", integers[kDimClrt], annotation_run->session->layer_colour);
    dstyle_show_real(dialog, "gap", std::fabs(reals[kDimGap]), kDimCurrentUnits);
    show_text_styles(dialog, values.texts[kDimTxsty]);
    // These come last because draw_tolerance reads the "tolj" row back from the dialog.
    enable_tolerance(dialog);
    draw_tolerance(dialog);
}

}  // namespace

void dstyle_split_post(const std::string& text, std::string* prefix, std::string* suffix,
                       const char* kind) {
    // "R<>mm" splits into "R" and "mm". The size test covers a text that ends in the mark's first
    // character.
    const std::size_t open = text.find(kind[0]);
    if (open != std::string::npos && open + 1 < text.size() && text[open + 1] == kind[1]) {
        *prefix = text.substr(0, open);
        *suffix = text.substr(open + 2);
        return;
    }
    // Without the mark the whole text is suffix, which matches how dstyle_join_post writes a text
    // with no prefix.
    prefix->clear();
    *suffix = text;
}

std::string dstyle_join_post(const std::string& prefix, const std::string& suffix,
                             const char* kind) {
    // The mark is written only when there is a prefix: "R" and "" give "R<>", "" and "mm" give
    // plain "mm".
    return prefix.empty() ? suffix : prefix + kind + suffix;
}

void dstyle_annotation(DimStyleSession* session) {
    QelDialog dialog = 0;
    // A dialog that cannot be made ends the call without a message and without touching the
    // session.
    if (qel_dlg_new("dstylex_annotation", tvr_dialog_file(), nullptr, &dialog) != RTNORM ||
        dialog == 0) {
        return;
    }
    const DimStyleVars shown = dstyle_shown_values(*session, kDimAnnotationGroup);
    AnnotationRun run{session, shown, method_of(shown)};
    // Set before show_annotation, which already uses it to draw the tolerance pictures and to read
    // the family.
    annotation_run = &run;
    DimStyleMemories& memory = session->memories;
    // The memories start from the values on show, with nothing marked invalid, so marks from an
    // earlier opening do not carry over.
    memory.last_text_height = shown.reals[kDimTxt];
    memory.last_text_factor = shown.reals[kDimTfac];
    memory.invalid = 0;
    for (const char* key : {"tolj", "post_icon1", "post_icon2", "alt", "toltypes"}) {
        qel_dlg_action(dialog, key, tolerance);
    }
    for (const char* key : {"post_1", "post_2", "apost_1", "apost_2"}) {
        qel_dlg_action(dialog, key, length_check);
    }
    for (const char* key : {"tm", "tp", "txt", "gap", "rnd", "tfac"}) {
        qel_dlg_action(dialog, key, edit_check);
    }
    for (const char* key : {"annot_unitsp", "annot_unitsa"}) qel_dlg_action(dialog, key, units);
    dstyle_bind_ending(dialog, accept_annotation, kAnnotationTopic);
    show_annotation(dialog, shown);
    int status = 0;
    // The status needs no look: accept_annotation has stored the values by the time the dialog
    // ends with OK.
    qel_dlg_start(dialog, &status);
    annotation_run = nullptr;
}
