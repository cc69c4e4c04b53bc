// LabelProtocol: the interface of nodes that show a string.
//
//     void showScore(tern::LabelProtocol* label, int score) { label->setString(std::to_string(score)); }
#pragma once

#include <string>

namespace tern {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    // Shows the text (UTF-8; bytes for one-byte labels).
    virtual void setString(const std::string& label) = 0;
    // The text as last set.
    virtual const std::string& getString() const = 0;
};

} // namespace tern
