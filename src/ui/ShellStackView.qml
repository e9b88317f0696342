import QtQuick
import QtQuick.Controls

// A tab's stack of views with the shell's transitions: slide forward on push, slide back on pop,
// cross-fade on replace (a reload).
StackView {
    id: stack
    readonly property int duration: 220

    // A view became the active view (an immediate change at once, an animated one when its
    // transition is over), for listeners on the tab.
    signal viewActivated(Item view)
    onCurrentItemChanged: if (!busy && currentItem) viewActivated(currentItem)
    onBusyChanged: if (!busy && currentItem) viewActivated(currentItem)

    pushEnter: Transition {
        XAnimator { from: stack.width; to: 0; duration: stack.duration; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {
        XAnimator { from: 0; to: -stack.width / 3; duration: stack.duration; easing.type: Easing.OutCubic }
    }
    popEnter: Transition {
        XAnimator { from: -stack.width / 3; to: 0; duration: stack.duration; easing.type: Easing.OutCubic }
    }
    popExit: Transition {
        XAnimator { from: 0; to: stack.width; duration: stack.duration; easing.type: Easing.OutCubic }
    }
    replaceEnter: Transition {
        OpacityAnimator { from: 0; to: 1; duration: stack.duration }
    }
    replaceExit: Transition {
        OpacityAnimator { from: 1; to: 0; duration: stack.duration }
    }
}
