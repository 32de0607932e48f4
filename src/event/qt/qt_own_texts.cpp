#include "event/qt/qt_own_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zmt {

QtOwnTexts::QtOwnTexts() {
  // qtbase alone: the meta catalogue qt_hu would also pull in the catalogues
  // of modules the console does not use. The file is mapped, not read, so
  // loading it costs well under a millisecond (docs/performance.md).
  loaded_ = translator_.load(QStringLiteral("qtbase_hu"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (loaded_) QCoreApplication::installTranslator(&translator_);
}

QtOwnTexts::~QtOwnTexts() {
  if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace zmt
