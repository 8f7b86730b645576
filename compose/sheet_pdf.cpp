// The sheet as a PDF, drawn by cairo, loaded by its soname when a PDF is
// first asked for. The lines of the layout go down the page, a new page
// when one is full or the layout asks for one, a heading and its lines
// together on a page whenever they fit one; all of it in SheetFontFamily,
// monospaced, so that a question's second line stands under its first and
// every answer's blank begins in one column.
//
// The font is asked of fontconfig by its family's exact name, and the font
// file it names is drawn only if it is that family, in the weight asked:
// fontconfig finds it wherever the system keeps it (distributions put
// DejaVu in different folders), and no configuration that prefers another
// face, for "monospace" or for the name itself, can put another font in the
// sheet, which would change its text and its pages. cairo is handed only
// the file and its face index, so no rendering option of the configuration
// reaches the sheet either.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "compose/sheet.hpp"
#include "base/shared_library.hpp"

namespace plor::compose {
namespace {

// cairo's functions and fontconfig's, found when a PDF is first asked for:
// each list declares its table and binds it.
#define CAIRO_FUNCTIONS(X)                   \
    X(cairo_pdf_surface_create_for_stream)   \
    X(cairo_pdf_surface_set_metadata)        \
    X(cairo_surface_finish)                  \
    X(cairo_surface_status)                  \
    X(cairo_surface_destroy)                 \
    X(cairo_create)                          \
    X(cairo_destroy)                         \
    X(cairo_status)                          \
    X(cairo_ft_font_face_create_for_pattern) \
    X(cairo_font_face_status)                \
    X(cairo_set_font_face)                   \
    X(cairo_set_font_size)                   \
    X(cairo_set_source_rgb)                  \
    X(cairo_set_line_width)                  \
    X(cairo_move_to)                         \
    X(cairo_line_to)                         \
    X(cairo_stroke)                          \
    X(cairo_show_text)                       \
    X(cairo_text_extents)                    \
    X(cairo_show_page)

#define FONTCONFIG_FUNCTIONS(X) \
    X(FcPatternCreate)          \
    X(FcPatternDestroy)         \
    X(FcPatternAddString)       \
    X(FcPatternAddInteger)      \
    X(FcPatternGetString)       \
    X(FcPatternGetInteger)      \
    X(FcConfigSubstitute)       \
    X(FcDefaultSubstitute)      \
    X(FcFontMatch)

struct CairoApi {
    CAIRO_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

struct FontconfigApi {
    FONTCONFIG_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

const CairoApi* cairoApi() {
    static const SharedLibrary cairo(PLOR_CAIRO_SONAME);
    static const CairoApi* const api = bindFunctions<CairoApi>([](CairoApi& functions, FunctionBinder& bind) {
        bind.from(cairo);
        CAIRO_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

const FontconfigApi* fontconfigApi() {
    static const SharedLibrary fontconfig(PLOR_FONTCONFIG_SONAME);
    static const FontconfigApi* const api =
        bindFunctions<FontconfigApi>([](FontconfigApi& functions, FunctionBinder& bind) {
            bind.from(fontconfig);
            FONTCONFIG_FUNCTIONS(PLOR_BIND)
        });
    return api;
}

// The font file fontconfig gives for SheetFontFamily in `weight`, upright,
// as a pattern of the file and its face alone; null when what it gives is
// another family or another weight.
FcPattern* sheetFontFile(const FontconfigApi& fc, int weight) {
    FcPattern* wanted = fc.FcPatternCreate();
    if (wanted == nullptr) return nullptr;
    const auto* family = reinterpret_cast<const FcChar8*>(SheetFontFamily);
    fc.FcPatternAddString(wanted, FC_FAMILY, family);
    fc.FcPatternAddInteger(wanted, FC_WEIGHT, weight);
    fc.FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
    fc.FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    fc.FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FcFontMatch(nullptr, wanted, &result);
    fc.FcPatternDestroy(wanted);
    if (match == nullptr) return nullptr;
    bool named = false;
    FcChar8* name = nullptr;
    for (int at = 0; !named && fc.FcPatternGetString(match, FC_FAMILY, at, &name) == FcResultMatch; ++at)
        named = std::strcmp(reinterpret_cast<const char*>(name), SheetFontFamily) == 0;
    int matchedWeight = -1;
    int slant = -1;
    int index = 0;
    FcChar8* file = nullptr;
    FcPattern* found = nullptr;
    if (named && fc.FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch &&
        matchedWeight == weight && fc.FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch &&
        slant == FC_SLANT_ROMAN && fc.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        (found = fc.FcPatternCreate()) != nullptr) {
        (void)fc.FcPatternGetInteger(match, FC_INDEX, 0, &index);
        fc.FcPatternAddString(found, FC_FILE, file);
        fc.FcPatternAddInteger(found, FC_INDEX, index);
    }
    fc.FcPatternDestroy(match);
    return found;
}

// The sheet's two faces, found once; nothing when either is not there.
struct SheetFaces {
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
};

std::optional<SheetFaces> findSheetFaces(const CairoApi& cairo, const FontconfigApi& fc) {
    SheetFaces faces;
    for (auto [face, weight] :
         {std::pair{&faces.regular, int{FC_WEIGHT_REGULAR}}, std::pair{&faces.bold, int{FC_WEIGHT_BOLD}}}) {
        FcPattern* file = sheetFontFile(fc, weight);
        if (file == nullptr) return std::nullopt;
        // cairo keeps its own reference to the pattern.
        *face = cairo.cairo_ft_font_face_create_for_pattern(file);
        fc.FcPatternDestroy(file);
        if (cairo.cairo_font_face_status(*face) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    }
    return faces;
}

// What loading found: the libraries' tables and the faces, once.
struct PdfWriter {
    PdfSheet state = PdfSheet::Unloadable;
    const CairoApi* cairo = nullptr;
    SheetFaces faces;
};

const PdfWriter& pdfWriter() {
    static const PdfWriter writer = [] {
        PdfWriter loaded;
        loaded.cairo = cairoApi();
        const FontconfigApi* fc = fontconfigApi();
        if (loaded.cairo == nullptr || fc == nullptr) return loaded;
        const std::optional<SheetFaces> faces = findSheetFaces(*loaded.cairo, *fc);
        loaded.state = faces ? PdfSheet::Written : PdfSheet::FontMissing;
        if (faces) loaded.faces = *faces;
        return loaded;
    }();
    return writer;
}

// Sizes in points, 72 to the inch.
struct PageSize {
    double width;
    double height;
};

constexpr PageSize A4Size = {595.276, 841.890};
constexpr PageSize LetterSize = {612.0, 792.0};
constexpr double Margin = 56.0;  // about 2 cm

// What a kind of line looks like: its weight, its size and the room it
// takes, from the last line's baseline to its own.
struct LineLook {
    bool bold;
    double size;
    double advance;
};

LineLook lookOf(SheetLine::Kind kind) {
    switch (kind) {
        case SheetLine::Kind::Title: return {true, 18, 30};
        case SheetLine::Kind::Heading: return {true, 12, 22};
        case SheetLine::Kind::Field:
        case SheetLine::Kind::Answer: return {false, 11, 26};
        // Handwriting in capitals wants about a centimetre a line.
        case SheetLine::Kind::Copy: return {false, 11, 30};
        case SheetLine::Kind::Gap: return {false, 11, 10};
        case SheetLine::Kind::Page: return {false, 11, 0};
        case SheetLine::Kind::Text: break;
    }
    return {false, 10, 14};
}

// The room the lines from `at` take down to the next heading, gap or page:
// a heading's block, which is kept on one page when it fits one.
double blockHeight(const std::vector<SheetLine>& lines, std::size_t at) {
    double height = lookOf(lines[at].kind).advance;
    for (std::size_t next = at + 1; next < lines.size(); ++next) {
        const SheetLine::Kind kind = lines[next].kind;
        if (kind == SheetLine::Kind::Heading || kind == SheetLine::Kind::Gap || kind == SheetLine::Kind::Page) break;
        height += lookOf(kind).advance;
    }
    return height;
}

cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<OutputStream*>(closure);
    out->write(reinterpret_cast<const char*>(data), length);
    return out->failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The surface and its drawing context, destroyed in turn however the
// drawing ends.
struct Drawing {
    const CairoApi& api;
    cairo_surface_t* surface;
    cairo_t* cr = api.cairo_create(surface);
    ~Drawing() {
        api.cairo_destroy(cr);
        api.cairo_surface_destroy(surface);
    }
};

// Seconds since 1970 as the date and time in UTC that cairo takes, as
// 2027-04-15T09:30:00Z; empty for a time the system cannot show.
std::string isoDate(std::int64_t seconds) {
    if (seconds < 0 || seconds > MaxCreationTime) return "";
    const auto time = static_cast<std::time_t>(seconds);
    const std::tm* utc = static_cast<std::int64_t>(time) == seconds ? std::gmtime(&time) : nullptr;
    char text[64];
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) return "";
    return text;
}

}  // namespace

bool pdfSheetBuilt() { return true; }

PdfSheet loadPdfSheetWriter() { return pdfWriter().state; }

PdfSheet writePdfSheet(const ComposedExam& exam, std::string_view heardMinutes, Paper paper,
                       std::optional<std::int64_t> createdAt, OutputStream& out) {
    const PdfWriter& writer = pdfWriter();
    if (writer.state != PdfSheet::Written) return writer.state;
    const CairoApi* api = writer.cairo;
    const PageSize page = paper == Paper::Letter ? LetterSize : A4Size;
    Drawing drawing{*api, api->cairo_pdf_surface_create_for_stream(writeToStream, &out, page.width, page.height)};
    const std::string title = "Morse code exam " + std::to_string(exam.settings.seed);
    api->cairo_pdf_surface_set_metadata(drawing.surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    api->cairo_pdf_surface_set_metadata(drawing.surface, CAIRO_PDF_METADATA_CREATOR, "plor");
    if (createdAt) {
        const std::string date = isoDate(*createdAt);
        if (!date.empty())
            api->cairo_pdf_surface_set_metadata(drawing.surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    }
    cairo_t* cr = drawing.cr;
    api->cairo_set_source_rgb(cr, 0, 0, 0);
    api->cairo_set_line_width(cr, 0.6);
    const double bottom = page.height - Margin;
    double y = Margin;
    const std::vector<SheetLine> lines = layOutSheet(exam, heardMinutes);
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const SheetLine& line = lines[at];
        const LineLook look = lookOf(line.kind);
        const bool fresh = y == Margin;
        const bool keep = line.kind == SheetLine::Kind::Heading && blockHeight(lines, at) <= bottom - Margin;
        if (!fresh && (line.kind == SheetLine::Kind::Page || y + look.advance > bottom ||
                       (keep && y + blockHeight(lines, at) > bottom))) {
            api->cairo_show_page(cr);
            y = Margin;
        }
        // A gap at the top of a page is no gap.
        if (line.kind == SheetLine::Kind::Page || (line.kind == SheetLine::Kind::Gap && y == Margin)) continue;
        y += look.advance;
        api->cairo_set_font_face(cr, look.bold ? writer.faces.bold : writer.faces.regular);
        api->cairo_set_font_size(cr, look.size);
        double ruleFrom = Margin;
        if (!line.text.empty()) {
            api->cairo_move_to(cr, Margin, y);
            api->cairo_show_text(cr, line.text.c_str());
            cairo_text_extents_t extents;
            api->cairo_text_extents(cr, line.text.c_str(), &extents);
            ruleFrom = Margin + extents.x_advance + 6;
        }
        if (line.kind == SheetLine::Kind::Field || line.kind == SheetLine::Kind::Answer ||
            line.kind == SheetLine::Kind::Copy) {
            api->cairo_move_to(cr, ruleFrom, y + 1);
            api->cairo_line_to(cr, page.width - Margin, y + 1);
            api->cairo_stroke(cr);
        }
    }
    api->cairo_show_page(cr);
    api->cairo_surface_finish(drawing.surface);
    const bool drawn = api->cairo_status(cr) == CAIRO_STATUS_SUCCESS &&
                       api->cairo_surface_status(drawing.surface) == CAIRO_STATUS_SUCCESS;
    return drawn || out.failed() ? PdfSheet::Written : PdfSheet::Failed;
}

}  // namespace plor::compose
