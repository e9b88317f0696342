import QtQuick

// Keeps what has the keyboard focus in view: when the focus moves (Tab included) into a delegate
// of `view` that is not wholly visible, the view scrolls it in, so that the focus never lands
// where the user cannot see it. Delegates are built beyond the view's edges (its cache buffer),
// and Tab reaches those too.
QtObject {
    id: follower

    // A ListView or GridView.
    property Item view: null
    property bool enabled: true
    // The delegate at index came into view for the focus.
    signal followed(int index)
    // The focus is on a delegate the view no longer shows: the view is to give it to one in view.
    signal lost()

    function follow(item) {
        if (!enabled || !view || !item)
            return
        let cell = item
        while (cell && cell.parent !== view.contentItem)
            cell = cell.parent
        if (!cell)
            return
        const inView = cell.x >= view.contentX - 1 && cell.x + cell.width <= view.contentX + view.width + 1
                       && cell.y >= view.contentY - 1 && cell.y + cell.height <= view.contentY + view.height + 1
        if (inView)
            return
        const index = view.indexAt(cell.x + cell.width / 2, cell.y + cell.height / 2)
        if (index < 0) {
            // A delegate the view has let go of (it reuses them): the focus scope above kept the
            // focus there and hands it back when Tab comes round again.
            lost()
            return
        }
        view.positionViewAtIndex(index, ListView.Contain)
        followed(index)
    }

    readonly property Connections _watch: Connections {
        target: follower.view ? follower.view.Window.window : null
        function onActiveFocusItemChanged() { follower.follow(follower.view.Window.window.activeFocusItem) }
    }
}
