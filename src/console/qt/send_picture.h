#pragma once
#include <QIcon>

namespace zmt {

// A 16 x 16 hand pointing right at a small red mark, with a greyed form
// for the disabled button.
QIcon SendPicture();

}  // namespace zmt
