"""The local world's key tables: the default key map and the names of keys
and input actions (gamerules.py writes them as 'KEYD', 'KEYN' and 'KEYH').

  KEYD  117 words, one per key code: the input action (128-261) the key
        triggers, or the key's own code when it is unbound.
  KEYN  262 words, one per input code: the text that names it; 0 for a
        printable key, which the program names by the keyboard layout.
        Keys take texts KEY_NAME_FIRST + code, actions the same.
  KEYH  262 words: the text that describes an input action (128-261),
        ACTION_HELP_FIRST + action - 128; 0 for keys.

texts/english.txt holds every text named here (its block "Keys and input
actions"); check() fails on a name or description without its text.
"""

KEYS = 117
INPUT_CODES = 262
KEY_NAME_FIRST = 90100
ACTION_HELP_FIRST = 90400

# Keys without a printable character: code -> name.
KEY_NAMES = {
    0: "Alt", 1: "Ctrl", 2: "Shift", 5: "Caps Lock", 9: "Esc", 11: "Num Lock",
    16: "Print Screen", 18: "Backspace", 19: "Delete", 20: "Enter", 21: "Space", 22: "Tab",
    23: "End", 24: "Home", 25: "Insert", 26: "Page Down", 27: "Page Up", 28: "Down Arrow",
    29: "Left Arrow", 30: "Right Arrow", 31: "Up Arrow",
    **{32 + n: "F%d" % (n + 1) for n in range(12)},
    91: "Keypad +", 92: "Keypad .", 93: "Keypad /", 94: "Keypad *",
    **{95 + n: "Keypad %d" % n for n in range(10)},
    105: "Keypad Enter", 106: "Keypad -",
    107: "Mouse Button 1", 108: "Mouse Button 2", 109: "Mouse Button 3",
    110: "Mouse Button 4", 111: "Mouse Button 5",
    112: "Kana", 113: "Kanji", 114: "Right Alt", 115: "Right Ctrl", 116: "Other Key",
}
# Codes the platform gives no key (44-47, 58-64): named so that no row is blank.
for _code in list(range(44, 48)) + list(range(58, 65)):
    KEY_NAMES[_code] = "Key %d" % _code

# Input actions: action -> (name, description).
ACTIONS = {
    128: ("Interact", "Attacks, talks to or picks up the current target."),
    129: ("Weapon Set 1", "Equips the first weapon set."),
    130: ("Weapon Set 2", "Equips the second weapon set."),
    131: ("Weapon Set 3", "Equips the third weapon set."),
    132: ("Weapon Set 4", "Equips the fourth weapon set."),
    133: ("Close All Windows", "Closes every open window."),
    134: ("Cycle Weapon Sets", "Equips the next weapon set (with Shift the previous one)."),
    135: ("Exit", "Asks whether to leave the game."),
    136: ("Chat", "Starts a chat message (with Ctrl a whisper to the target)."),
    137: ("Show Others' Names", "Shows the names of the other characters while held."),
    138: ("Attributes", "Opens or closes the attributes window."),
    139: ("Inventory", "Opens or closes the inventory."),
    140: ("Mission Map", "Opens or closes the mission map."),
    141: ("Options", "Opens or closes the options window."),
    142: ("Quest Log", "Opens or closes the quest log."),
    143: ("Skills", "Opens or closes the skills window."),
    144: ("Reverse Camera", "Looks behind the character while held."),
    145: ("Strafe Left", "Steps to the left."),
    146: ("Strafe Right", "Steps to the right."),
    147: ("Reveal Foe Names", "Shows the names of foes for a moment."),
    148: ("Show Target Names", "Shows the names of possible targets while held."),
    **{150 + n: ("Target Party Member %d" % (n + 1),
                 "Targets member %d of the party." % (n + 1)) for n in range(8)},
    149: ("Target Next Foe", "Targets the next foe (with Shift the previous one)."),
    158: ("Target Previous Foe", "Targets the previous foe (with Shift the next one)."),
    159: ("Target Party Leader", "Targets the first member of the party."),
    160: ("Target Yourself", "Targets your own character."),
    161: ("Chat Command", "Starts a chat command."),
    162: ("Turn Left", "Turns the character to the left."),
    163: ("Turn Right", "Turns the character to the right."),
    **{164 + n: ("Skill %d" % (n + 1), "Uses the skill in slot %d of the skill bar." % (n + 1))
       for n in range(8)},
    172: ("Move Backward", "Walks backwards; a double tap turns round."),
    173: ("Move Forward", "Walks forwards; a double tap runs on its own."),
    174: ("Screenshot", "Saves a picture of the screen."),
    175: ("Cancel Action", "Stops what the character is doing."),
    176: ("Free Look", "Turns the camera freely while held."),
    177: ("About Face", "Turns the character round."),
    178: ("Backpack", "Opens the inventory at the backpack."),
    179: ("Belt Pouch", "Opens the inventory at the belt pouch."),
    180: ("Bag 1", "Opens the inventory at the first bag."),
    181: ("Bag 2", "Opens the inventory at the second bag."),
    182: ("World Map", "Opens or closes the world map."),
    183: ("Auto Run", "Runs forwards until another movement key is pressed."),
    184: ("All Bags", "Opens or closes all bags at once."),
    185: ("Friends", "Opens or closes the friends list."),
    186: ("Guild", "Opens or closes the guild window."),
    187: ("Language Preview", "Shows the interface in another language while held."),
    188: ("Reveal Ally Names", "Shows the names of allies for a moment."),
    189: ("Score Chart", "Opens or closes the score chart."),
    190: ("Reply", "Answers the last whisper."),
    191: ("Party Search", "Opens or closes the party search (the party window in a mission)."),
    192: ("Unused Action 192", "No effect."),
    193: ("Game Menu", "Opens or closes the options window in the game world."),
    194: ("Observe", "Opens or closes the list of matches to observe."),
    195: ("Reveal Item Names", "Shows the names of items on the ground for a moment."),
    196: ("Target Next Item", "Targets the next item on the ground (with Shift the previous one)."),
    197: ("Target Previous Item", "Targets the previous item on the ground."),
    **{198 + n: ("Target Party Member %d" % (n + 9),
                 "Targets member %d of the party." % (n + 9)) for n in range(4)},
    202: ("Next Party Member", "Targets the next member of the party."),
    203: ("Previous Party Member", "Targets the previous member of the party."),
    204: ("Interact Without Moving", "Acts on the current target where it stands."),
    205: ("Drop Bundle", "Drops the bundle the character carries."),
    206: ("Zoom In", "Moves the camera closer."),
    207: ("Zoom Out", "Moves the camera farther away."),
    208: ("Hero Skill Toggle", "While held, a hero skill key enables or disables that skill."),
    209: ("Load Equipment Template", "Opens the equipment templates to load one."),
    210: ("Load Skill Template", "Opens the skill templates to load one."),
    211: ("Manage Templates", "Opens the template manager."),
    212: ("Save Equipment Template", "Saves the current equipment as a template."),
    213: ("Save Skill Template", "Saves the current skill bar as a template."),
    214: ("Compass: Flag Hero 1", "Places the first hero's flag on the compass."),
    215: ("Compass: Flag Hero 2", "Places the second hero's flag on the compass."),
    216: ("Compass: Flag Hero 3", "Places the third hero's flag on the compass."),
    217: ("Compass: Flag All", "Places the party's flag on the compass."),
    218: ("PvP Equipment", "Opens or closes the PvP equipment window."),
    219: ("Compass: Clear Flags", "Removes the flags from the compass."),
    220: ("Hero 1 Commander", "Opens or closes the first hero's commander."),
    221: ("Hero 2 Commander", "Opens or closes the second hero's commander."),
    222: ("Hero 3 Commander", "Opens or closes the third hero's commander."),
    223: ("Pet Commander", "Opens or closes your pet's commander."),
    224: ("Hero 1 Pet Commander", "Opens or closes the first hero's pet commander."),
    225: ("Hero 2 Pet Commander", "Opens or closes the second hero's pet commander."),
    226: ("Hero 3 Pet Commander", "Opens or closes the third hero's pet commander."),
    227: ("Clear Target", "Clears the current target."),
    228: ("Help", "Opens or closes the help guide."),
    **{229 + 8 * h + n: ("Hero %d Skill %d" % (h + 1, n + 1),
                         "Uses skill %d of hero %d on the target." % (n + 1, h + 1))
       for h in range(3) for n in range(8)},
    253: ("Minions", "Opens or closes the minions window."),
    **{254 + n: ("Hero %d Pet Commander" % (n + 4),
                 "Opens or closes the pet commander of hero %d." % (n + 4)) for n in range(4)},
    **{258 + n: ("Hero %d Commander" % (n + 4),
                 "Opens or closes the commander of hero %d." % (n + 4)) for n in range(4)},
}

# The default bindings: key code -> action. Movement on W A S D Q E and the
# arrows, skills on 1-8, weapon sets on F1-F4, templates on F5-F9, the game
# menu, options and exit on F10-F12, a letter for every window of the game
# view and the start menu, the commanders on the keypad.
DEFAULT_BINDINGS = {
    31: 173, 28: 172, 29: 162, 30: 163,                     # arrows
    87: 173, 83: 172, 65: 162, 68: 163, 81: 145, 69: 146,  # W S A D Q E
    88: 177, 82: 183,                                       # X about face, R auto run
    **{49 + n: 164 + n for n in range(8)},                  # 1-8 skills
    **{32 + n: 129 + n for n in range(4)},                  # F1-F4 weapon sets
    36: 209, 37: 210, 38: 211, 39: 212, 40: 213,            # F5-F9 templates
    41: 193, 42: 141, 43: 135,                              # F10 game menu, F11 options, F12 exit
    9: 133,                                                 # Esc closes all windows
    20: 136, 105: 136, 15: 161, 18: 190,                    # chat
    21: 128, 22: 149, 24: 160, 23: 227, 17: 175, 6: 202, 12: 203, 84: 159,
    27: 206, 26: 207, 8: 206, 7: 207,                       # zoom
    67: 144, 86: 176, 19: 205, 25: 134, 16: 174,
    72: 138,  # H attributes
    73: 139,  # I inventory
    75: 143,  # K skills
    76: 142,  # L quest log
    77: 140,  # M mission map
    85: 182,  # U world map
    66: 184,  # B all bags
    79: 185,  # O friends
    71: 186,  # G guild
    78: 189,  # N score chart
    80: 191,  # P party search
    70: 194,  # F observe
    74: 218,  # J PvP equipment
    89: 228,  # Y help
    90: 253,  # Z minions
    95: 223, 96: 220, 97: 221, 98: 222, 99: 258, 100: 259, 101: 260, 102: 261,
    103: 224, 104: 225, 92: 226, 93: 254, 94: 255, 91: 256, 106: 257,
}


def default_bindings():
    """KEYD: one row per key."""
    rows = []
    for key in range(KEYS):
        action = DEFAULT_BINDINGS.get(key, key)
        if action != key and action not in ACTIONS:
            raise ValueError("key %d is bound to action %d, which has no name" % (key, action))
        rows.append([action])
    return rows


def name_rows():
    """KEYN: one row per input code."""
    rows = [[0] for _ in range(INPUT_CODES)]
    for code in KEY_NAMES:
        rows[code] = [KEY_NAME_FIRST + code]
    for action in ACTIONS:
        rows[action] = [KEY_NAME_FIRST + action]
    return rows


def help_rows():
    """KEYH: one row per input code."""
    rows = [[0] for _ in range(INPUT_CODES)]
    for action in ACTIONS:
        rows[action] = [ACTION_HELP_FIRST + action - 128]
    return rows


def texts():
    """{text id: English text} of every name and description."""
    out = {KEY_NAME_FIRST + code: name for code, name in KEY_NAMES.items()}
    for action, (name, description) in ACTIONS.items():
        out[KEY_NAME_FIRST + action] = name
        out[ACTION_HELP_FIRST + action - 128] = description
    return out


def check(english):
    """Raises when a text of the tables is missing from or differs in english
    ({text id: text})."""
    for tid, text in sorted(texts().items()):
        if english.get(tid) != text:
            raise ValueError("texts/english.txt: text %d should be %r" % (tid, text))


if __name__ == "__main__":
    # Prints the block of texts/english.txt.
    for tid, text in sorted(texts().items()):
        print("%d\t%s" % (tid, text))
