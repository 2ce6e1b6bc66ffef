// The About box: the program's version text, the maker's notice and the notices
// of the libraries the program is built on. Modal, without parent.
#pragma once

class QString;

namespace AboutBox {

// The box's rich text.
QString text();
void exec();

} // namespace AboutBox
