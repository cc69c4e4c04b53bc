// LabelProtocol: the interface of nodes that show a string.
//
//     void showScore(tern::LabelProtocol* label, int score) { label->setString(std::to_string(score)); }
#pragma once

#include <string>

namespace tern {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace tern
