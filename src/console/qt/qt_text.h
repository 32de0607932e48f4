#pragma once
// The one crossing between our UTF-8 texts and Qt's strings.
#include <QString>
#include <string>

namespace zmt {

inline QString ToQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace zmt
