// The copy's prosigns read where the test sends them.
#include "grade/copy_prosigns.hpp"

#include <string>
#include <unordered_set>
#include <utility>

namespace plor::grade {
namespace {

// Whether a form is other than the prosign's letters, bracketed or not:
// those the reduction to sent characters reads as the letters already.
bool isSign(std::string_view form) {
    for (char c : form) {
        const unsigned char folded = foldByte(static_cast<unsigned char>(c));
        if (folded >= 'A' && folded <= 'Z') return false;
    }
    return !form.empty();
}

// The characters before `start` and from `end`, as many as tell a place.
std::string_view before(std::string_view characters, std::size_t start) {
    const std::size_t from = start > ContextCharacters ? start - ContextCharacters : 0;
    return characters.substr(from, start - from);
}

std::string_view after(std::string_view characters, std::size_t end) {
    return characters.substr(end, ContextCharacters);
}

// What stands before and after each place in the test where a prosign's
// letters are sent, as a prosign or not.
struct Places {
    std::unordered_set<std::string_view> before;
    std::unordered_set<std::string_view> after;
};

Places placesOf(std::string_view test, std::string_view letters) {
    Places places;
    for (std::size_t at = test.find(letters); at != std::string_view::npos; at = test.find(letters, at + 1)) {
        places.before.insert(before(test, at));
        places.after.insert(after(test, at + letters.size()));
    }
    return places;
}

// How many times the signs are looked at: once as written, once again
// beside those read.
constexpr int MaxLooks = 2;

}  // namespace

std::vector<WrittenProsign> findWrittenProsigns(std::string_view text) {
    std::vector<WrittenProsign> forms;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t taken = 0;
        for (std::size_t prosign = 0; prosign < std::size(ProsignsWritten) && taken == 0; ++prosign) {
            for (std::string_view form : ProsignsWritten[prosign].written) {
                if (!isSign(form) || text.compare(at, form.size(), form) != 0) continue;
                forms.push_back({at, form.size(), prosign, 0, false});
                taken = form.size();
                break;
            }
        }
        at += taken > 0 ? taken : 1;
    }
    return forms;
}

SentText readWithProsigns(std::string_view text, std::vector<WrittenProsign>& forms) {
    // A sign stands for at most two letters, so the copy is at most twice
    // its own length: no page held can overflow the text's cap.
    SentText sent(SentText::MaxCharacters);
    std::size_t from = 0;
    for (WrittenProsign& form : forms) {
        (void)sent.add(text.substr(from, form.at - from));
        form.first = sent.size();
        if (form.asProsign) {
            const std::string bracketed = bracketedProsign(ProsignsWritten[form.prosign].letters);
            (void)sent.add(bracketed);
        } else {
            (void)sent.add(text.substr(form.at, form.size));
        }
        from = form.at + form.size;
    }
    (void)sent.add(text.substr(from));
    return sent;
}

bool readWhereSent(const SentText& test, std::string_view text, const SentText& copy,
                   std::vector<WrittenProsign>& forms) {
    bool changed = false;
    std::vector<Places> places(std::size(ProsignsWritten));
    std::vector<bool> found(std::size(ProsignsWritten), false);
    const std::string_view characters = copy.characters();
    for (WrittenProsign& form : forms) {
        if (form.asProsign) continue;
        if (!found[form.prosign]) {
            places[form.prosign] = placesOf(test.characters(), ProsignsWritten[form.prosign].letters);
            found[form.prosign] = true;
        }
        const Places& where = places[form.prosign];
        // A sign that is a sent character (`-`) stands in the copy as written.
        std::size_t end = form.first;
        for (std::size_t at = form.at; at < form.at + form.size; ++at)
            if (classify(static_cast<unsigned char>(text[at])) != CharClass::NotCounted) ++end;
        form.asProsign =
            where.before.count(before(characters, form.first)) > 0 || where.after.count(after(characters, end)) > 0;
        changed = changed || form.asProsign;
    }
    return changed;
}

Grading gradePage(const SentText& test, CandidatePage& page, AlignmentProgress* progress) {
    page.readHead(test);
    std::vector<WrittenProsign> forms = findWrittenProsigns(page.copyText());
    bool anyRead = false;
    // Signs side by side (`= +` for <BT> <AR>) stand by the test's
    // neighbours once those next to them are read: a second look finds them.
    for (int look = 0; look < MaxLooks && !forms.empty(); ++look) {
        const SentText read = readWithProsigns(page.copyText(), forms);
        if (!readWhereSent(test, page.copyText(), read, forms)) break;
        anyRead = true;
    }
    if (!anyRead) {
        Grading grading = gradeCopy(test, page.copy(), progress);
        grading.head = page.head();
        return grading;
    }
    SentText copy = readWithProsigns(page.copyText(), forms);
    Grading grading = gradeCopy(test, copy, progress);

    // A sign read as letters the alignment does not copy right is read as
    // written after all.
    std::vector<bool> copied(copy.size(), false);
    std::size_t next = grading.copyFirst();
    for (Edit edit : grading.edits) {
        if (edit == Edit::Missed) continue;
        copied[next++] = edit == Edit::Copied;
    }
    bool readAgain = false;
    for (WrittenProsign& form : forms) {
        if (!form.asProsign) continue;
        const std::size_t letters = ProsignsWritten[form.prosign].letters.size();
        for (std::size_t at = form.first; at < form.first + letters; ++at) {
            if (at < copied.size() && copied[at]) continue;
            form.asProsign = false;
            readAgain = true;
            break;
        }
    }
    if (readAgain) {
        copy = readWithProsigns(page.copyText(), forms);
        grading = gradeCopy(test, copy, progress);
    }
    grading.head = page.head();
    page.setCopy(std::move(copy));
    return grading;
}

}  // namespace plor::grade
