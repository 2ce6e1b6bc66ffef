// The About box: the program's version text, the maker's notice, the notice of
// the Qt toolkit and where the high-pass filter designs come from (the program's
// own). Modal, without parent.
#pragma once

class QString;

namespace AboutBox {

// The box's rich text.
QString text();
void exec();

} // namespace AboutBox
