/*
 * Stands in for a person at the dialogs. Message prints the box and answers OK at once, while the
 * text, choice and file dialogs report through Unanswered and return the value that means no
 * answer. Both ways lead to Count, which collects the errors that main and the workers later read
 * to decide the exit status. Log and Print text is written out at once and also kept, so that
 * PageText can return it.
 */
#include "app/HeadlessUi.h"

#include <ostream>

namespace kiv {

namespace {

// "caption: text" on one line, however many lines the box had.
std::string OneLine(const std::string& caption, const std::string& text) {
    std::string line = caption + ": " + text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

// Only references to the streams are kept, so both must outlive this object.
HeadlessUi::HeadlessUi(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

Answer HeadlessUi::Message(const std::string& caption, const std::string& text, Icon icon,
                           bool withCancel) {
    err_ << OneLine(caption, text) << (withCancel ? " [OK]" : "") << "\n";
    err_.flush();
    // Information boxes are printed but not counted; an error box makes the whole run unclean even
    // though it was answered OK.
    if (IsError(caption, icon)) Count(OneLine(caption, text));
    return Answer::Ok;
}

bool HeadlessUi::IsError(const std::string& caption, Icon icon) {
    static const std::string kNotImplemented = "Very sorry, but ...";
    if (icon == Icon::Error) return true;
    if (caption == "Link error" || caption == "Parameter input error") return true;
    // Compares the end of the caption, so text in front of it does not matter. The size test comes
    // first because the subtraction would wrap around for a shorter caption.
    return caption.size() >= kNotImplemented.size() &&
           caption.compare(caption.size() - kNotImplemented.size(), std::string::npos,
                           kNotImplemented) == 0;
}

void HeadlessUi::Count(const std::string& error) {
    // The locator is asked at the moment of the error, while the batch still stands on the line
    // that caused it.
    const std::string where = locator ? locator() : std::string();
    errors_.push_back(where.empty() ? error : error + " (" + where + ")");
}

void HeadlessUi::Unanswered(const std::string& what) {
    err_ << "No display to answer: " << what << "\n";
    Count("Dialog without an answer: " + what);
}

std::optional<std::string> HeadlessUi::TextEntry(const std::string& message,
                                                 const std::string& caption, const std::string&) {
    Unanswered(caption.empty() ? message : caption);
    return std::nullopt;
}

int HeadlessUi::SingleChoice(const std::string& message, const std::string& caption,
                             const std::vector<std::string>&, int) {
    Unanswered(caption.empty() ? message : caption);
    // -1 lies outside every list, and callers such as AskSelectSpectrum take it as no choice.
    return -1;
}

std::optional<std::string> HeadlessUi::FileChoice(const std::string& message, const std::string&,
                                                  const std::string&, const std::string&,
                                                  const std::string&, bool) {
    Unanswered(message);
    return std::nullopt;
}

void HeadlessUi::AppendLog(const std::string& text) {
    log_ += text;
    out_ << text;
    out_.flush();
}

void HeadlessUi::AppendPrint(const std::string& text) {
    print_ += text;
    out_ << text;
    out_.flush();
}

std::string HeadlessUi::PageText(const std::string& label) const {
    if (label == "Log") return log_;
    if (label == "Print") return print_;
    return {};
}

}  // namespace kiv
