#pragma once
// The one shape of a dialog's answer: a dialog takes its input in its
// constructor and gives its answer as std::optional, none when the user
// cancelled. A dialog's Ask() runs it modally through this helper.

#include <wx/dialog.h>

#include <optional>
#include <type_traits>

namespace talvorn {

// Shows `dialog` modally; what `answer` reads from it when it ended with OK,
// none otherwise.
template <class Answer>
auto AskModal(wxDialog& dialog, Answer&& answer) -> std::optional<std::decay_t<decltype(answer())>>
{
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return answer();
}

} // namespace talvorn
