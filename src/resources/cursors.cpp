#include "resources/cursors.h"

namespace ardeko {

platform::CursorImage moveMarkCursorImage()
{
    // 'X' black, 'o' white outline so the cursor reads on the black Marked Area band too.
    return {{
                "......ooooo.......",
                "......oXXXo.......",
                "...o..oXXXo..o....",
                "..oXo.oXXXo.oXo...",
                ".oXXooXXXXXooXXo..",
                "oXXXXXXXXXXXXXXXo.",
                ".oXXooXXXXXooXXo..",
                "..oXo.oXXXo.oXo...",
                "...o..oXXXo..o....",
                "......oXXXo.......",
                "......oXXXo.......",
                "......oXXXo.......",
                "......oXXXo.......",
                "......oXXXo.......",
                "......oXXXo.......",
                "......ooooo.......",
            },
            {8, 5}};
}

}  // namespace ardeko
