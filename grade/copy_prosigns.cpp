// The copy's prosigns read where the test sends them.
#include "grade/copy_prosigns.hpp"

#include <string>
#include <utility>

namespace plor::grade {
namespace {

// Whether a form is other than the prosign's letters, bracketed or not:
// those the reduction to sent characters reads as the letters already.
bool isSign(std::string_view form) {
    for (char c : form)
        if (foldByte(static_cast<unsigned char>(c)) >= 'A' && foldByte(static_cast<unsigned char>(c)) <= 'Z')
            return false;
    return !form.empty();
}

}  // namespace

std::vector<std::size_t> prosignsSent(const SentText& test) {
    std::vector<bool> sent(std::size(ProsignsWritten), false);
    const std::string_view characters = test.characters();
    for (std::size_t start = 0; start < characters.size();) {
        std::size_t end = start + 1;
        while (end < characters.size() && test.gapBefore(end) == Gap::Joined) ++end;
        if (end - start >= MinProsignLetters) {
            const std::string_view letters = characters.substr(start, end - start);
            for (std::size_t prosign = 0; prosign < std::size(ProsignsWritten); ++prosign)
                if (ProsignsWritten[prosign].letters == letters) sent[prosign] = true;
        }
        start = end;
    }
    std::vector<std::size_t> indices;
    for (std::size_t prosign = 0; prosign < sent.size(); ++prosign)
        if (sent[prosign]) indices.push_back(prosign);
    return indices;
}

std::vector<WrittenProsign> findWrittenProsigns(std::string_view text, const std::vector<std::size_t>& sent) {
    std::vector<WrittenProsign> forms;
    if (sent.empty()) return forms;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t taken = 0;
        for (std::size_t prosign : sent) {
            for (std::string_view form : ProsignsWritten[prosign].written) {
                if (!isSign(form) || text.compare(at, form.size(), form) != 0) continue;
                forms.push_back({at, form.size(), prosign, 0, true});
                taken = form.size();
                break;
            }
            if (taken > 0) break;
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
            const std::string bracketed = "<" + std::string(ProsignsWritten[form.prosign].letters) + ">";
            (void)sent.add(bracketed);
        } else {
            (void)sent.add(text.substr(form.at, form.size));
        }
        from = form.at + form.size;
    }
    (void)sent.add(text.substr(from));
    return sent;
}

Grading gradePage(const SentText& test, CandidatePage& page, AlignmentProgress* progress) {
    page.readHead(test);
    std::vector<WrittenProsign> forms = findWrittenProsigns(page.copyText(), prosignsSent(test));
    if (forms.empty()) {
        Grading grading = gradeCopy(test, page.copy(), progress);
        grading.head = page.head();
        return grading;
    }
    SentText copy = readWithProsigns(page.copyText(), forms);
    Grading grading = gradeCopy(test, copy, progress);

    // The copy's characters that the alignment took as copied right.
    std::vector<bool> copied(copy.size(), false);
    std::size_t next = grading.copyFirst();
    for (Edit edit : grading.edits) {
        if (edit == Edit::Missed) continue;
        copied[next++] = edit == Edit::Copied;
    }
    bool readAgain = false;
    for (WrittenProsign& form : forms) {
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
