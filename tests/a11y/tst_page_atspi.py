"""The page tab as a screen reader user meets it: the start page's tiles listed as buttons by their
labels, a tile opened, and the breadcrumb entry above it pressed through its action to go back up.
(Tiles are tapped on the screen here: their own bus action comes with the renderers' rework.)"""

from screenreader import actions_of, check, do_action, run


def test(app, args):
    app.type_into(app.find("text", "Server"), args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("label", "Nordhavn Components Process map")
    for tile in ("Production", "R&D", "Finance"):
        app.find("push button", tile)

    app.click(app.find("push button", "Production"))
    app.find("label", "Production")
    crumb = app.find("push button", "Nordhavn Components Process map")
    check("Press" in actions_of(crumb), "the breadcrumb entry offers no Press")
    do_action(crumb, "Press")
    app.find("label", "Nordhavn Components Process map")
    app.absent("label", "Production")


run(test)
