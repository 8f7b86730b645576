// The sheet as a PDF, drawn by cairo, loaded by its soname when a PDF is
// first asked for. The lines of the layout go down the page, a new page
// when one is full; text in a monospaced face, so that a question's
// second line stands under its first, and the rules drawn as lines.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "compose/sheet.hpp"
#include "text/shared_library.hpp"

namespace plor::compose {
namespace {

// cairo's functions, found when a PDF is first asked for: the one list
// declares the table and binds it.
#define CAIRO_FUNCTIONS(X) \
    X(cairo_pdf_surface_create_for_stream) \
    X(cairo_pdf_surface_set_metadata) \
    X(cairo_surface_finish) \
    X(cairo_surface_status) \
    X(cairo_surface_destroy) \
    X(cairo_create) \
    X(cairo_destroy) \
    X(cairo_status) \
    X(cairo_select_font_face) \
    X(cairo_set_font_size) \
    X(cairo_set_source_rgb) \
    X(cairo_set_line_width) \
    X(cairo_move_to) \
    X(cairo_line_to) \
    X(cairo_stroke) \
    X(cairo_show_text) \
    X(cairo_text_extents) \
    X(cairo_show_page)

struct CairoApi {
    CAIRO_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

const CairoApi* cairoApi() {
    static const SharedLibrary cairo(PLOR_CAIRO_SONAME);
    static const CairoApi* const api = bindFunctions<CairoApi>([](CairoApi& functions, FunctionBinder& bind) {
        bind.from(cairo);
        CAIRO_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

// Sizes in points, 72 to the inch.
struct PageSize {
    double width;
    double height;
};

constexpr PageSize A4Size = {595.276, 841.890};
constexpr PageSize LetterSize = {612.0, 792.0};
constexpr double Margin = 56.0;  // about 2 cm

// What a kind of line looks like: its face, its size and the room it takes.
struct LineLook {
    const char* family;
    cairo_font_weight_t weight;
    double size;
    double advance;  // from this line's baseline to the next one's
};

LineLook lookOf(SheetLine::Kind kind) {
    switch (kind) {
    case SheetLine::Kind::Title: return {"sans-serif", CAIRO_FONT_WEIGHT_BOLD, 18, 30};
    case SheetLine::Kind::Heading: return {"sans-serif", CAIRO_FONT_WEIGHT_BOLD, 12, 22};
    case SheetLine::Kind::Ruled: return {"sans-serif", CAIRO_FONT_WEIGHT_NORMAL, 11, 26};
    case SheetLine::Kind::Gap: return {"sans-serif", CAIRO_FONT_WEIGHT_NORMAL, 11, 10};
    case SheetLine::Kind::Text: break;
    }
    return {"monospace", CAIRO_FONT_WEIGHT_NORMAL, 10, 14};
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
    const auto time = static_cast<std::time_t>(seconds);
    const std::tm* utc = static_cast<std::int64_t>(time) == seconds ? std::gmtime(&time) : nullptr;
    char text[64];
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) return "";
    return text;
}

}  // namespace

bool pdfSheetBuilt() { return true; }

bool loadPdfSheetWriter() { return cairoApi() != nullptr; }

PdfSheet writePdfSheet(const ComposedExam& exam, Paper paper, std::optional<std::int64_t> createdAt,
                       OutputStream& out) {
    const CairoApi* api = cairoApi();
    if (api == nullptr) return PdfSheet::Unloadable;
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
    double y = Margin;
    for (const SheetLine& line : layOutSheet(exam)) {
        const LineLook look = lookOf(line.kind);
        if (y + look.advance > page.height - Margin) {
            api->cairo_show_page(cr);
            y = Margin;
        }
        y += look.advance;
        api->cairo_select_font_face(cr, look.family, CAIRO_FONT_SLANT_NORMAL, look.weight);
        api->cairo_set_font_size(cr, look.size);
        double ruleFrom = Margin;
        if (!line.text.empty()) {
            api->cairo_move_to(cr, Margin, y);
            api->cairo_show_text(cr, line.text.c_str());
            cairo_text_extents_t extents;
            api->cairo_text_extents(cr, line.text.c_str(), &extents);
            ruleFrom = Margin + extents.x_advance + 6;
        }
        if (line.kind == SheetLine::Kind::Ruled) {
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
