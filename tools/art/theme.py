"""The look: one palette, one corner radius, one stroke, and the label words.

Standard library only (the art check reads the palette and the contrast
pairs from here).
"""

# One corner radius and one stroke width for every rounded shape, in texels.
RADIUS = 5
STROKE = 1


def rgb(hex_text):
    h = hex_text.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


# The palette every image is drawn from.
INK = rgb("#17202c")            # body text, labels, list text
INK_SOFT = rgb("#334257")       # page and field text, steps
INK_MUTED = rgb("#56657a")
NAVY_950 = rgb("#0b1524")
NAVY_900 = rgb("#0f1c2e")
NAVY_800 = rgb("#15263c")       # window fill behind start-up and alerts
NAVY_700 = rgb("#1c3250")       # title bars, start-up card, help tips
NAVY_600 = rgb("#27436a")
ACCENT = rgb("#2a66c9")         # selection, progress, checked boxes
ACCENT_DARK = rgb("#1c4c9c")
ACCENT_DEEP = rgb("#123a7a")
ACCENT_LIGHT = rgb("#dbe6f7")
SURFACE = rgb("#ffffff")
SURFACE_2 = rgb("#f3f6fa")      # inset panels, button faces (bottom)
SURFACE_3 = rgb("#e4eaf2")      # tracks, pressed faces
BORDER = rgb("#b9c5d4")
BORDER_STRONG = rgb("#7d8da3")  # 3:1 on white and on inset panels: box and field edges
ON_DARK = rgb("#eef3f9")        # text on navy
WHITE = (255, 255, 255)
SHADOW = rgb("#050b14")
LAND = rgb("#8fa27c")
LAND_HIGH = rgb("#a7b88f")
OCEAN = rgb("#1f3d5e")
OCEAN_DEEP = rgb("#18324f")
OFFERED = rgb("#ffffff")
WANTED = rgb("#f2b53a")

# Palette entries 43 to 56 taken from the interface image's colour pixels.
PALETTE = {
    43: NAVY_800,       # window background fill
    44: BORDER,         # groove and divider, dark half
    45: ACCENT,         # menu highlight (drawn at alpha 0.25)
    46: WHITE,          # groove and divider, light half
    47: INK,            # menu and list text
    49: INK,            # title of a titled window, on its title bar
    50: ACCENT,
    51: BORDER_STRONG,
    52: INK,            # labels, panel titles, page and alert body text
    53: ACCENT_DARK,
    54: INK_SOFT,       # page and edit-field text
    55: INK_MUTED,
    56: ON_DARK,        # help-tip text
}

# Text colours and the surfaces they are read on: (entry, image, point (s, t)
# of a texel of that surface, what it is). The art check measures the contrast
# against the committed pixels.
CONTRAST_MIN = 4.5
CONTRAST_PAIRS = [
    (47, "interface", (91, 336), "menu panel"),
    (47, "interface", (380, 500), "drop-down face"),
    (49, "interface", (51, 448), "titled window's title bar"),
    (52, "interface", (51, 400), "titled window body"),
    (52, "interface", (152, 400), "window body"),
    (52, "interface", (253, 400), "inset panel"),
    (52, "interface", (330, 498), "push button face"),
    (52, "interface", (330, 471), "pressed push button face"),
    (52, "elements", (1002, 22), "page frame"),
    (54, "elements", (1002, 22), "page frame"),
    (54, "interface", (287, 146), "text field"),
    (56, "interface", (354, 400), "help tip"),
]

# Label words, in the order of the label art's columns (interface_rect_t 0-6).
# 5 has no caller; it holds the default-regions choice so its cut is not blank.
LABELS = {
    "English": ["Quit", "Back", "Next", "Select All", "Select None", "Default", "Preferences"],
    "French": ["Quitter", "Précédent", "Suivant", "Tout sélectionner", "Tout désélectionner",
               "Par défaut", "Préférences"],
    "German": ["Beenden", "Zurück", "Weiter", "Alle auswählen", "Keine auswählen",
               "Standard", "Einstellungen"],
    "Russian": ["Выход", "Назад", "Далее", "Выбрать все", "Снять все",
                "Стандарт", "Настройки"],
    "Italian": ["Esci", "Indietro", "Avanti", "Seleziona tutto", "Deseleziona tutto",
                "Predefinito", "Preferenze"],
    "Spanish": ["Salir", "Atrás", "Siguiente", "Seleccionar todo", "Deseleccionar todo",
                "Predeterminado", "Preferencias"],
}

# Label text colour per row of the label art.
LABEL_INK = {"normal": INK, "hovered": ACCENT, "pressed": ACCENT_DEEP}

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_REGULAR = FONT_DIR + "DejaVuSans.ttf"
FONT_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
LABEL_SIZE = 13        # label text size in pixels, lowered only where a label must fit
LABEL_MIN_SIZE = 11
LABEL_MARGIN = 3       # clear texels kept at each side of a label's cut


def luminance(c):
    def lin(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)
