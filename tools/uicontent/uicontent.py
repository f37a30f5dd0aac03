#!/usr/bin/env python3
"""Builds the local world's interface content: the layout form file, the
sound category and environment files (profile texts, UTF-16 with a byte-order
mark), the cursors, control skins, framed art and markup image sheet (32-bit
TGA images drawn here) and short MP3 tones (sine tones encoded with lame).

    uicontent.py --list            prints the names of the files it writes
    uicontent.py <output folder>   writes them

Everything is drawn or written by this script; nothing is taken from
elsewhere."""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

# ---- Profile texts -------------------------------------------------------------

def profile_text(sections):
    """sections: [(name, [(key, [values])])] -> UTF-16LE bytes with the mark."""
    lines = []
    for name, keys in sections:
        lines.append("[%s]" % name)
        for key, values in keys:
            lines.append("%s=%s" % (key, ",".join(str(v) for v in values)))
        lines.append("")
    return "\ufeff".encode("utf-16-le") + "\r\n".join(lines).encode("utf-16-le")

# The vendor panes' detail entry: the selected item's icon, name and
# description beside its price and the quantity control.
VN_ITEM_DETAIL = [
    ("DefSize", [480, 120]),
    ("Selection", [0, 0, 480, 120, "LRTB"]),
    ("ImgItem", [0, 0, 64, 64, "LT"]),
    ("TxtName", [72, 0, 280, 24, "LRT"]),
    ("TxtDesc", [72, 28, 280, 88, "LRTB"]),
    ("Gold", [360, 0, 120, 24, "RT"]),
    ("QuantityEdit", [360, 40, 120, 30, "RT"]),
]

def gm_view_dialog():
    """The entries of "GmView-Dialog": {window name: [x, y, w, h, anchors]}."""
    def centred(w, h):
        return [2048 - w // 2, 2048 - h // 2, w, h, ""]
    rows = []
    for i in range(7):
        rows.append(("AgentCommander%d" % i, [8, 120 + 56 * i, 0, 0, "LT"]))
    rows.append(("PetCommanderPlayer", [200, 120, 0, 0, "LT"]))
    for i in range(7):
        rows.append(("PetCommanderHero%d" % i, [200, 176 + 56 * i, 0, 0, "LT"]))
    rows += [
        ("Attributes", [8, 200, 360, 480, "LT"]),
        ("DeckBuilder", [8, 120, 640, 500, "LT"]),
        ("Inventory", [4088, 180, 0, 0, "RT"]),
        ("InvAuxiliary", [4088, 600, 0, 0, "RT"]),
    ]
    sized = {
        "Announcement": (400, 300), "AutoTourn": (600, 450), "Dye": (0, 0), "FeatBoard": (500, 400), "Friends": (280, 420),
        "InvAggregate": (0, 0), "InvEquipSet": (0, 0),
        "Guild": (560, 420), "HairStyle": (0, 0), "HelpGuide": (600, 450), "InvAccount": (0, 0),
        "InvUpgrade": (0, 0), "MapWindow": (700, 540), "MercenaryRoster": (0, 0),
        "NPCInteract": (0, 0), "ObserveSelect": (500, 400), "PartyBattle": (400, 300),
        "PartyMinions": (320, 300), "PartySearch": (560, 420), "PvpItemCreate": (560, 420),
        "Quest": (520, 400), "Salvage": (0, 0), "ScoreChart": (500, 360), "SelectMission": (400, 300),
        "DlgSkillCapture": (360, 300), "DlgSkillPlace": (0, 0), "SkillTome": (560, 420),
        "TempltCodeEquip": (0, 0), "TempltCodeSkill": (0, 0), "TempltLoadEquip": (400, 360),
        "TempltLoadSkill": (400, 360), "TempltManage": (500, 400), "TempltSaveEquip": (400, 360),
        "TempltSaveSkill": (400, 360), "DlgTrade": (0, 0), "Vendor": (520, 600), "Vote": (0, 0),
    }
    rows += [(name, centred(w, h)) for name, (w, h) in sized.items()]
    return rows


GM_VIEW_DIALOG = gm_view_dialog()


# The forms the root and the shell apply. Positions are in form units from the
# container's top-left corner; the anchors keep a control's distance to the
# named edges (B, L, R, T; S: the screen is the container).
FORMS = [
    # Every form applied to the root has the design size 4096 x 4096: the
    # root is measured by its applied form's design size, capped by the
    # screen, so it covers any screen up to that size.
    ("SCREEN", [("DefSize", [4096, 4096])]),
    # The root's children: the game root over the whole root, the window
    # buttons of the full-screen game 4 units below its top-right corner.
    ("UiRoot", [
        ("DefSize", [4096, 4096]),
        ("Game", [0, 0, 4096, 4096, "LRTB"]),
        ("BtnMin", [4024, 4, 20, 20, "TR"]),
        ("BtnRestore", [4048, 4, 20, 20, "TR"]),
        ("BtnExit", [4072, 4, 20, 20, "TR"]),
    ]),
    # The pregame frame: the download progress window in its lower right corner.
    ("UiPregame", [
        ("DefSize", [4096, 4096]),
        ("DnStat", [3696, 3976, 380, 100, "BR"]),
    ]),
    # The loading screen: the destination's name across the top, the game
    # server's address in the upper right corner.
    ("Loading", [
        ("DefSize", [1024, 768]),
        ("Mission", [112, 32, 800, 48, "LRT"]),
        ("ServerIp", [816, 8, 200, 20, "RT"]),
    ]),
    # The options window, 600 x 500 centred in the root (no anchors keep its
    # centre's offset from the form's centre, here none), never smaller than
    # 400 x 300.
    ("UiOptions", [
        ("DefSize", [4096, 4096]),
        ("Options", [1748, 1798, 600, 500, "", 400, 300]),
    ]),
    # The general options page, 360 x 560: the header, the language and chat
    # filter lists beside their labels, the check boxes one under the other,
    # the floater scale slider under its label.
    ("Options-General", [
        ("DefSize", [360, 560]),
        ("HeaderText", [8, 8, 344, 24, "LRT"]),
        ("CheckShowKoreanRatings", [8, 36, 344, 20, "LRT"]),
        ("LanguagesText", [8, 62, 160, 20, "LT"]),
        ("LanguagesDropList", [176, 60, 176, 24, "LRT"]),
        ("LanguagesAudioText", [8, 92, 160, 20, "LT"]),
        ("LanguagesAudioDropList", [176, 90, 176, 24, "LRT"]),
        ("FilterText", [8, 122, 160, 20, "LT"]),
        ("FilterDropList", [176, 120, 176, 24, "LRT"]),
        ("CheckMouseDisableWalk", [8, 154, 344, 20, "LRT"]),
        ("CheckMouseInvertVertical", [8, 178, 344, 20, "LRT"]),
        ("CheckWalkDoubleTap", [8, 202, 344, 20, "LRT"]),
        ("CheckMouseDisableAction", [8, 226, 344, 20, "LRT"]),
        ("CheckTargetEnableAutoForCombat", [8, 250, 344, 20, "LRT"]),
        ("CheckTargetEnableAutoForNonCombat", [8, 274, 344, 20, "LRT"]),
        ("CheckTargetHighlight", [8, 298, 344, 20, "LRT"]),
        ("CheckWindowDisableClose", [8, 322, 344, 20, "LRT"]),
        ("CheckSkillHotkeyDisableTip", [8, 346, 344, 20, "LRT"]),
        ("CheckSkillDescriptionUseConciseText", [8, 370, 344, 20, "LRT"]),
        ("CheckTargetTagDistanceFadeEnable", [8, 394, 344, 20, "LRT"]),
        ("CheckSkillEffectDisableTip", [8, 418, 344, 20, "LRT"]),
        ("CheckFloaterSkillShowText", [8, 442, 344, 20, "LRT"]),
        ("FloaterScaleLabel", [8, 472, 344, 20, "LRT"]),
        ("FloaterScaleSlider", [8, 496, 344, 24, "LRT"]),
    ]),
    # The graphics options page, 360 x 584: labels at the left, the lists
    # beside them, the quality slider under its two end labels, the detailed
    # panel below.
    ("Options-Graphics", [
        ("DefSize", [360, 584]),
        ("TxtHeader", [8, 8, 344, 24, "LRT"]),
        ("TxtResolution", [8, 40, 160, 20, "LT"]),
        ("DropResolution", [176, 38, 176, 24, "LRT"]),
        ("TxtRefresh", [8, 70, 160, 20, "LT"]),
        ("DropRefresh", [176, 68, 176, 24, "LRT"]),
        ("TxtMultiSample", [8, 100, 160, 20, "LT"]),
        ("DropMultiSample", [176, 98, 176, 24, "LRT"]),
        ("TxtScale", [8, 130, 160, 20, "LT"]),
        ("DropScale", [176, 128, 176, 24, "LRT"]),
        ("TxtQualityLabel", [8, 166, 344, 20, "LRT"]),
        ("TxtQualityLow", [8, 190, 100, 20, "LT"]),
        ("TxtQualityHigh", [252, 190, 100, 20, "RT"]),
        ("SliderQuality", [8, 214, 344, 24, "LRT"]),
        ("Advanced", [8, 246, 344, 330, "LRT"]),
    ]),
    # The detailed graphics panel, 344 x 330: a label and a list per quality
    # aspect, the gamma slider, four check boxes, the automatic choice.
    ("DlgGraphics", [
        ("DefSize", [344, 330]),
        ("TxtHeader", [8, 8, 328, 22, "LRT"]),
        ("TxtTerrainQlty", [8, 36, 150, 20, "LT"]),
        ("CboTerrainQlty", [164, 34, 172, 24, "LRT"]),
        ("TxtReflectQlty", [8, 64, 150, 20, "LT"]),
        ("CboReflectQlty", [164, 62, 172, 24, "LRT"]),
        ("TxtTextureQlty", [8, 92, 150, 20, "LT"]),
        ("CboTextureQlty", [164, 90, 172, 24, "LRT"]),
        ("TxtShadowQlty", [8, 120, 150, 20, "LT"]),
        ("CboShadowQlty", [164, 118, 172, 24, "LRT"]),
        ("TxtShaderQlty", [8, 148, 150, 20, "LT"]),
        ("CboShaderQlty", [164, 146, 172, 24, "LRT"]),
        ("TxtGamma", [8, 176, 150, 20, "LT"]),
        ("SliderGamma", [164, 174, 172, 24, "LRT"]),
        ("ChkForceFiltering", [8, 204, 328, 20, "LRT"]),
        ("ChkPostProcess", [8, 226, 328, 20, "LRT"]),
        ("ChkVsync", [8, 248, 328, 20, "LRT"]),
        ("ChkPlayerResolution", [8, 270, 328, 20, "LRT"]),
        ("TxtInterface", [8, 296, 200, 20, "LT"]),
        ("BtnAutoDetect", [216, 294, 120, 28, "RT"]),
    ]),
    # The reconnect offer, 400 x 170: the icon at the top left, the message
    # beside it, the countdown above "No", the two buttons along the bottom.
    # The login screen over the pregame scene: the login dialog (and each
    # dialog that follows a login) centred, the options button in the lower
    # right corner, the interface-hide box in the lower left one.
    ("ActFrLogin", [
        ("DefSize", [4096, 4096]),
        ("Login", [1858, 1838, 380, 420, ""]),
        ("Eula", [1748, 1748, 600, 600, ""]),
        ("MatrixCard", [1808, 1848, 480, 400, ""]),
        ("Rename", [1848, 1928, 400, 240, ""]),
        ("ValidationError", [1848, 1928, 400, 240, ""]),
        ("Motd", [3660, 400, 420, 520, "RT"]),
        ("OptionsBtn", [3968, 4052, 120, 32, "RB"]),
        ("HideUi", [8, 4060, 28, 28, "LB"]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("RatingKorea", [16, 16, 85, 128, "LT"]),
        ("RatingKoreaReason", [109, 16, 167, 128, "LT"]),
        ("RatingKoreaTxt", [16, 152, 400, 40, "LT"]),
    ]),
    # Character selection over the pregame scene: the title at the top, Play
    # and the character buttons along the bottom centre, logout and account
    # editing in the lower left corner, the delete and rename dialogs centred;
    # the character's restriction text between the cards and the buttons,
    # clear of the purchase panel.
    ("UiCharSelect", [
        ("DefSize", [4096, 4096]),
        ("Title", [1648, 60, 800, 40, "T"]),
        ("Play", [1898, 3900, 300, 44, "B"]),
        ("PlayNoChar", [1898, 3900, 300, 44, "B"]),
        ("CharDelete", [1660, 3904, 220, 36, "B"]),
        ("CharCreate", [2216, 3904, 220, 36, "B"]),
        ("CharCreateNoChar", [2216, 3904, 220, 36, "B"]),
        ("Logout", [16, 4044, 160, 36, "LB"]),
        ("EditAcct", [184, 4044, 200, 36, "LB"]),
        ("CharDeleteDlg", [1848, 1928, 400, 240, ""]),
        ("CharRenameDlg", [1848, 1868, 400, 360, ""]),
        ("CharRename", [392, 4044, 220, 36, "LB"]),
        ("TxtAcctRestrict", [1648, 60, 800, 60, "T"]),
        ("TxtCharRestrict", [1648, 3836, 800, 40, "B"]),
        ("Info", [3780, 120, 300, 220, "RT"]),
        ("StatusOverride", [3900, 3980, 180, 28, "RB"]),
        ("Sort", [16, 120, 300, 28, "LT"]),
        ("SlotCount", [16, 156, 300, 24, "LT"]),
        ("Purchase", [16, 3560, 244, 256, "LB"]),
        ("CharPaidRenameDlg", [1823, 1698, 450, 700, ""]),
        ("Selector", [0, 3580, 4096, 300, "LRB"]),
        ("District", [1898, 3860, 300, 28, "B"]),
    ]),
    # A collapsible group's header line: the expand button at the left, the
    # group's name filling the rest.
    ("UiCtlGroupHeader", [
        ("DefSize", [200, 20]),
        ("CheckOpen", [0, 2, 16, 16, "LT"]),
        ("TxtName", [20, 0, 180, 20, "LRT"]),
    ]),
    # The rename dialog: the prompt, the new name under it, Rename and Cancel
    # in the lower right corner.
    ("UiChRename", [
        ("DefSize", [400, 360]),
        ("TxtPrompt", [16, 16, 368, 48, "LRT"]),
        ("NameCreator", [16, 72, 368, 232, "LRT"]),
        ("BtnRename", [120, 316, 128, 32, "RB"]),
        ("BtnCancel", [256, 316, 128, 32, "RB"]),
    ]),
    # The paid rename dialog: the prompt, the renames-left mark, the current
    # name typed again with its mark, the new name's creator and the buttons.
    ("UiChPaidRename", [
        ("DefSize", [450, 700]),
        ("TxtPrompt", [16, 16, 418, 48, "LRT"]),
        ("ImgLeft", [16, 72, 32, 32, "LT"]),
        ("TxtLeft", [56, 78, 378, 24, "LRT"]),
        ("TxtTypeName", [16, 116, 418, 24, "LRT"]),
        ("EditCurrentName", [16, 144, 250, 28, "LT"]),
        ("ImgTyped", [16, 180, 32, 32, "LT"]),
        ("TxtTyped", [56, 186, 378, 24, "LRT"]),
        ("TxtNewName", [16, 224, 418, 24, "LRT"]),
        ("NameCreator", [16, 252, 418, 384, "LRT"]),
        ("BtnRename", [170, 652, 128, 32, "RB"]),
        ("BtnCancel", [306, 652, 128, 32, "RB"]),
    ]),
    # The delete dialog: the prompt, the typed name under it, Delete and
    # Cancel in the lower right corner.
    ("UiChDelete", [
        ("DefSize", [400, 240]),
        ("TxtPrompt", [16, 16, 368, 64, "LRT"]),
        ("EditName", [16, 92, 368, 28, "LRT"]),
        ("BtnDelete", [120, 196, 128, 32, "RB"]),
        ("BtnCancel", [256, 196, 128, 32, "RB"]),
    ]),
    # The login dialog: the credentials on top, the login button below them,
    # the territory choice and the links at the bottom.
    ("ActDlgLogin", [
        ("DefSize", [380, 420]),
        ("Login", [16, 16, 348, 190, "LRT"]),
        ("BtnLogin", [16, 214, 348, 30, "LRT"]),
        ("TxtTerritory", [16, 254, 160, 20, "LT"]),
        ("DrpTerritory", [186, 252, 178, 22, "RT"]),
        ("BtnCreate", [16, 284, 170, 18, "LT"]),
        ("BtnForgot", [194, 284, 170, 18, "RT"]),
        ("UrlSupport", [16, 308, 348, 18, "LRT"]),
        ("BtnNetDiag", [16, 332, 348, 18, "LRT"]),
    ]),
    # The login control: account, password, the remember switch and the
    # security character.
    ("ActCtlLogin", [
        ("DefSize", [348, 190]),
        ("TxtAccount", [0, 0, 328, 18, "LRT"]),
        ("EditAccount", [0, 20, 328, 24, "LRT"]),
        ("TxtPassword", [0, 50, 328, 18, "LRT"]),
        ("EditPassword", [0, 70, 328, 24, "LRT"]),
        ("BtnRemember", [0, 100, 328, 20, "LRT"]),
        ("TxtSecurityTitle", [0, 126, 328, 18, "LRT"]),
        ("TxtSecurityDesc", [0, 146, 160, 36, "LT"]),
        ("EditSecurity", [168, 150, 160, 24, "RT"]),
    ]),
    # The message of the day: its title above the list of entries.
    ("Motd", [
        ("DefSize", [420, 520]),
        ("Announce", [0, 0, 420, 24, "LRT"]),
        ("List", [0, 28, 420, 492, "LRTB"]),
    ]),
    # The re-authentication dialog: title, credentials, two buttons.
    ("ActDlgAuth", [
        ("DefSize", [360, 280]),
        ("TxtTitle", [16, 12, 328, 20, "LRT"]),
        ("CtlLogin", [16, 38, 328, 184, "LRT"]),
        ("BtnLogin", [16, 236, 160, 30, "LB"]),
        ("BtnCancel", [184, 236, 160, 30, "RB"]),
    ]),
    # The e-mail change: the new address twice and the password.
    ("ActCtlChangeEmail", [
        ("DefSize", [400, 240]),
        ("TxtTitle", [16, 10, 368, 20, "LRT"]),
        ("TxtEmail1", [16, 40, 120, 22, "LT"]),
        ("EditEmail1", [140, 40, 244, 24, "LRT"]),
        ("TxtEmail2", [16, 72, 120, 22, "LT"]),
        ("EditEmail2", [140, 72, 244, 24, "LRT"]),
        ("TxtPass", [16, 104, 120, 22, "LT"]),
        ("EditPass", [140, 104, 244, 24, "LRT"]),
        ("BtnSubmit", [16, 196, 176, 30, "LB"]),
        ("BtnCancel", [208, 196, 176, 30, "RB"]),
    ]),
    # The end-user agreement: its text above the two buttons.
    ("ActDlgEula", [
        ("DefSize", [600, 600]),
        ("TxtTitle", [16, 10, 568, 22, "LRT"]),
        ("TxtEula", [16, 40, 568, 500, "LRTB"]),
        ("BtnAccept", [16, 556, 280, 30, "LB"]),
        ("BtnDecline", [304, 556, 280, 30, "RB"]),
    ]),
    # The account wizard over the whole screen: the title band at the top,
    # the current page centred, its buttons on the bottom strip.
    ("ActCreate-Base", [
        ("DefSize", [4096, 4096]),
        ("TopBarText", [0, 0, 4096, 40, "LRT"]),
        ("Login", [1748, 1700, 600, 400, ""]),
        ("Address", [1748, 1600, 600, 520, ""]),
        ("Email", [1748, 1600, 600, 520, ""]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("BtnPrev", [16, 4050, 200, 32, "LB"]),
        ("BtnCancel", [16, 4050, 200, 32, "LB"]),
        ("BtnNext", [3880, 4050, 200, 32, "RB"]),
        ("BtnCreate", [3880, 4050, 200, 32, "RB"]),
    ]),
    ("ActCreate-CreateLogin", [
        ("DefSize", [600, 400]),
        ("ImgBanner", [44, 16, 512, 64, "T"]),
        ("Header", [24, 100, 552, 60, "LRT"]),
        ("BtnCreate", [200, 320, 200, 32, "B"]),
        ("BorderCreate", [0, 0, 600, 400, "LRTB"]),
    ]),
    # The e-mail page: the policy and the four entries, each with its state
    # image and its error text.
    ("ActCrEmail", [
        ("DefSize", [600, 520]),
        ("Border", [0, 0, 600, 520, "LRTB"]),
        ("EmailPolicyText", [24, 16, 552, 40, "LRT"]),
        ("EmailExplain", [24, 60, 552, 40, "LRT"]),
        ("EmailText", [24, 110, 200, 22, "LT"]),
        ("EmailEdit", [24, 134, 480, 24, "LRT"]),
        ("ErrorEmailImg", [512, 130, 32, 32, "RT"]),
        ("ErrorEmail", [24, 160, 480, 20, "LRT"]),
        ("EmailVerifyText", [24, 200, 200, 22, "LT"]),
        ("EmailVerifyEdit", [24, 224, 480, 24, "LRT"]),
        ("ErrorEmailVerifyImg", [512, 220, 32, 32, "RT"]),
        ("ErrorEmailVerify", [24, 250, 480, 20, "LRT"]),
        ("PasswordText", [24, 290, 200, 22, "LT"]),
        ("PasswordEdit", [24, 314, 480, 24, "LRT"]),
        ("ErrorPasswordImg", [512, 310, 32, 32, "RT"]),
        ("ErrorPassword", [24, 340, 480, 20, "LRT"]),
        ("PasswordVerifyText", [24, 380, 200, 22, "LT"]),
        ("PasswordVerifyEdit", [24, 404, 480, 24, "LRT"]),
        ("ErrorPasswordVerifyImg", [512, 400, 32, 32, "RT"]),
        ("ErrorPasswordVerify", [24, 430, 480, 20, "LRT"]),
    ]),
    # The address page: two columns of labels and entries, the country list
    # last, one state image and error text for the whole address.
    ("ActCrAddress", [
        ("DefSize", [600, 520]),
        ("Border", [0, 0, 600, 520, "LRTB"]),
        ("AddressExplainText", [24, 16, 552, 40, "LRT"]),
        ("NameFirstText", [24, 70, 160, 22, "LT"]),
        ("NameFirstEdit", [190, 70, 330, 24, "LRT"]),
        ("NameLastText", [24, 104, 160, 22, "LT"]),
        ("NameLastEdit", [190, 104, 330, 24, "LRT"]),
        ("Address1Text", [24, 138, 160, 22, "LT"]),
        ("Address1Edit", [190, 138, 330, 24, "LRT"]),
        ("Address2Text", [24, 172, 160, 22, "LT"]),
        ("Address2Edit", [190, 172, 330, 24, "LRT"]),
        ("CityText", [24, 206, 160, 22, "LT"]),
        ("CityEdit", [190, 206, 330, 24, "LRT"]),
        ("PostalText", [24, 240, 160, 22, "LT"]),
        ("PostalEdit", [190, 240, 160, 24, "LT"]),
        ("CountryText", [24, 274, 160, 22, "LT"]),
        ("CountryDroplist", [190, 274, 330, 24, "LRT"]),
        ("ErrorAddressImg", [528, 70, 32, 32, "RT"]),
        ("ErrorAddress", [24, 320, 552, 20, "LRT"]),
    ]),
    # The account window over the whole screen: the title band at the top,
    # the topics (or the content page, or the password-reset referral)
    # centred, Cancel and Next on the bottom strip.
    ("ActEdit-Base", [
        ("DefSize", [4096, 4096]),
        ("TopBarText", [0, 0, 4096, 40, "LRT"]),
        ("Content", [1698, 1548, 700, 1000, ""]),
        ("Border", [1688, 1538, 720, 1020, ""]),
        ("PasswordReset", [1748, 1848, 600, 400, ""]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("BtnCancel", [16, 4050, 200, 32, "LB"]),
    ]),
    ("ActEdit-TypeDefault", [
        ("DefSize", [4096, 4096]),
        ("TopBarText", [0, 0, 4096, 40, "LRT"]),
        ("Border", [1748, 1648, 600, 800, ""]),
        ("TypeExplainText", [1772, 1668, 552, 300, ""]),
        ("TypeAccountNameBtn", [1848, 2000, 400, 40, ""]),
        ("TypePasswordBtn", [1848, 2056, 400, 40, ""]),
        ("TypeAddressBtn", [1848, 2112, 400, 40, ""]),
        ("TavrikExplain", [1772, 2200, 552, 200, ""]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("BtnCancel", [16, 4050, 200, 32, "LB"]),
        ("BtnNext", [3880, 4050, 200, 32, "RB"]),
    ]),
    ("ActEdit-TypeVesmark", [
        ("DefSize", [4096, 4096]),
        ("TopBarText", [0, 0, 4096, 40, "LRT"]),
        ("Border", [1748, 1648, 600, 800, ""]),
        ("TypeExplainText", [1772, 1668, 552, 340, ""]),
        ("TypePasswordBtn", [1848, 2040, 400, 40, ""]),
        ("TypeAddressBtn", [1848, 2096, 400, 40, ""]),
        ("TavrikExplain", [1772, 2200, 552, 200, ""]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("BtnCancel", [16, 4050, 200, 32, "LB"]),
        ("BtnNext", [3880, 4050, 200, 32, "RB"]),
    ]),
    ("ActEdit-TypeTavrik", [
        ("DefSize", [4096, 4096]),
        ("TopBarText", [0, 0, 4096, 40, "LRT"]),
        ("Border", [1748, 1648, 600, 800, ""]),
        ("TypeExplainText", [1772, 1668, 552, 200, ""]),
        ("TavrikExplain", [1772, 1880, 552, 200, ""]),
        ("TypePasswordBtn", [1848, 2120, 400, 40, ""]),
        ("TypeAddressBtn", [1848, 2176, 400, 40, ""]),
        ("BottomBar", [0, 4036, 4096, 60, "LRB"]),
        ("BtnCancel", [16, 4050, 200, 32, "LB"]),
        ("BtnNext", [3880, 4050, 200, 32, "RB"]),
    ]),
    # The password-reset referral: its title over the page.
    ("ActEditWeb", [
        ("DefSize", [600, 400]),
        ("Title", [24, 24, 552, 120, "LRT"]),
    ]),
    # The account content: what the account owns above its features, the
    # store (or billing) link at the bottom.
    ("ActEdContent", [
        ("DefSize", [700, 1000]),
        ("TextMajor", [16, 16, 668, 24, "LRT"]),
        ("ListMajor", [16, 44, 668, 300, "LRT"]),
        ("TextMinor", [16, 360, 668, 24, "LRT"]),
        ("ListMinor", [16, 388, 668, 500, "LRTB"]),
        ("TextStore", [16, 904, 668, 80, "LRB"]),
        ("ChinaBilling", [16, 904, 668, 80, "LRB"]),
    ]),
    ("DlgReconnect", [
        ("DefSize", [400, 170]),
        ("ImgIcon", [16, 16, 64, 64, "LT"]),
        ("TxtMessage", [96, 16, 288, 88, "LRT"]),
        ("TxtTimer", [264, 104, 120, 18, "RB"]),
        ("BtnYes", [96, 128, 120, 28, "LB"]),
        ("BtnNo", [264, 128, 120, 28, "RB"]),
    ]),
    # Character creation: each state's form places every child of the
    # creation root (hidden ones do not show): the title and the state bar at
    # the top, the page of the state in the middle, Back or Cancel in the lower
    # left and Next or Create in the lower right corner, above the pregame
    # frame's download window.
    ("CharCreate-StateChapterSelection", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    ("CharCreate-StateProfession", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    ("CharCreate-StateSex", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    ("CharCreate-StateAppearance", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    ("CharCreate-StateBody", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    ("CharCreate-StateName", [
        ("DefSize", [4096, 4096]),
        ("StateTitle", [1648, 40, 800, 40, "T"]),
        ("State", [1548, 90, 1000, 64, "T"]),
        ("Chapter", [0, 160, 4096, 3816, "LRTB"]),
        ("Profession", [0, 160, 4096, 3816, "LRTB"]),
        ("Sex", [0, 160, 4096, 3816, "LRTB"]),
        ("Appearance", [0, 200, 4096, 3696, "LRTB"]),
        ("BodyScale", [2048, 200, 2048, 3696, "RTB"]),
        ("ItemColor", [16, 400, 560, 420, "LT"]),
        ("Name", [1848, 3820, 400, 80, "B"]),
        ("CameraHelp", [3700, 200, 380, 240, "RT"]),
        ("Doll", [1648, 3960, 800, 28, "B"]),
        ("StateCancel", [16, 4044, 160, 36, "LB"]),
        ("StatePrev", [16, 4044, 160, 36, "LB"]),
        ("StateNext", [3920, 3924, 160, 36, "RB"]),
        ("StateCreate", [3920, 3924, 160, 36, "RB"]),
    ]),
    # The creation pages: the cards fill the choice pages, the profession's
    # name and description sit above its cards.
    ("CharCreate-Chapter", [("DefSize", [1600, 800]), ("Cards", [0, 0, 1600, 800, "LRTB"]),
                            ("Advertisement", [300, 100, 1000, 600, ""])]),
    ("CharCreate-Profession", [("DefSize", [2400, 1000]), ("Name", [900, 0, 600, 40, "T"]),
                               ("Cards", [0, 120, 2400, 880, "LRTB"])]),
    ("CharCreate-Sex", [("DefSize", [1200, 800]), ("Cards", [0, 0, 1200, 800, "LRTB"])]),
    ("CharCreate-PvpPvm", [
        ("DefSize", [4096, 4096]),
        ("Title", [1648, 40, 800, 40, "T"]),
        ("Cards", [0, 160, 4096, 3816, "LRTB"]),
        ("Back", [16, 4044, 160, 36, "LB"]),
        ("Next", [3920, 3924, 160, 36, "RB"]),
        ("TxtPvmRestrict", [1648, 2500, 800, 40, ""]),
        ("TxtPvpRestrict", [1648, 2500, 800, 40, ""]),
    ]),
    ("CharCreate-AdFactions", [("DefSize", [1000, 600]), ("ComingSoon", [0, 0, 1000, 40, "LRT"]),
                               ("Ok", [420, 552, 160, 36, "B"]), ("Url", [0, 500, 1000, 40, "LRB"])]),
    ("CharCreate-AppearanceGroup", [("DefSize", [4096, 3696])]),
    ("CharCreate-AppearancePick", [("DefSize", [308, 173]), ("Label", [8, 0, 292, 20, "LT"])]),
    ("CharCreate-AppearanceBodyScale", [("DefSize", [2048, 3696]),
                                        ("Label", [400, 1700, 800, 32, ""]),
                                        ("ScaleSlider", [400, 1760, 800, 32, ""])]),
    ("CharCreate-ItemColorGroup", [("DefSize", [560, 420])] + [
        (n, [0, 80 * i, 300, 32, "LT"]) for i, n in enumerate(["Head", "Torso", "Legs", "Hands", "Feet"])] + [
        (n + "Label", [310, 80 * i, 240, 32, "LT"]) for i, n in enumerate(["Head", "Torso", "Legs", "Hands", "Feet"])]),
    ("CharCreate-ItemColorGroupNoHelmColor", [("DefSize", [560, 420])] + [
        (n, [0, 80 * i, 300, 32, "LT"]) for i, n in enumerate(["Head", "Torso", "Legs", "Hands", "Feet"])] + [
        (n + "Label", [310, 80 * i, 240, 32, "LT"]) for i, n in enumerate(["Head", "Torso", "Legs", "Hands", "Feet"])]),
    ("CharCreate-Doll", [("DefSize", [800, 28]), ("Download", [0, 0, 800, 28, "LRTB"])]),
    ("CharCreate-CameraHelp", [("DefSize", [380, 240]), ("TxtHelp", [80, 16, 284, 200, "LRT"]),
                               ("ImgHelp", [8, 16, 64, 128, "LT"])]),
    # The game view: the chat pane's size (its place comes from its window preference).
    # The game view's heads-up panes, laid out for an 800 x 600 window and up:
    # the effects and the party column (damage and skill monitors beside the
    # party window) in the upper left; the target with its trade button, the
    # notices and the dialogue panels down the top centre; the compass, the
    # district choice, mission progress and status and the hints down the
    # right side; the skill bar with the bars above it and the level progress
    # under it at the bottom centre; the chat in the lower left; the download
    # status and the start menu in the lower right. The observer's auto camera
    # takes the hints' place, its parties display the party column's.
    ("GmView", [
        ("DefSize", [4096, 4096]),
        ("Effects", [8, 8, 240, 32, "LT"]),
        ("DamageMonitor", [212, 48, 28, 240, "LT"]),
        ("SkillMonitor", [244, 48, 32, 240, "LT"]),
        ("ObservedPartiesHud", [8, 48, 248, 240, "LT"]),
        ("Target", [1928, 8, 240, 40, "T"]),
        ("BtnTrade", [2172, 16, 72, 24, "T"]),
        ("Blurb", [1928, 56, 240, 32, "T"]),
        ("NotifyText", [1928, 96, 240, 48, "T"]),
        ("NpcDialogue1", [1928, 152, 240, 100, "T"]),
        ("NpcDialogue2", [1928, 260, 240, 100, "T"]),
        ("Compass", [3928, 8, 160, 160, "RT"]),
        ("District", [3928, 172, 160, 24, "RT"]),
        ("MissionProgress", [3888, 204, 200, 32, "RT"]),
        ("MissionStatus", [3888, 244, 200, 120, "RT"]),
        ("Hint", [3888, 372, 200, 100, "RT"]),
        ("ObserveAuto", [3888, 372, 200, 32, "RT"]),
        ("SkillUpkeep", [1888, 3890, 320, 28, "B"]),
        ("SkillWarmup", [1948, 3924, 200, 16, "B"]),
        ("Bundle", [1932, 3946, 48, 32, "B"]),
        ("WeaponBar", [1988, 3946, 120, 32, "B"]),
        ("StatEnergy", [1888, 3984, 320, 14, "B"]),
        ("StatHealth", [1888, 4002, 320, 14, "B"]),
        ("SkillBar", [1888, 4024, 320, 48, "B"]),
        ("LevelProgress", [1888, 4076, 320, 12, "B"]),
        ("Chat", [8, 3848, 220, 240, "LB"]),
        ("DnStat", [3888, 3992, 200, 60, "RB"]),
        ("StartMenuBar", [3888, 4060, 200, 28, "RB"]),
    ]),
    # The windows of the game view's window table, applied to the view with
    # every window it opens: the inventory on the right under the compass,
    # the attributes and skills on the left, the commanders down the left
    # edge, the others centred. Windows sized by their content have size 0.
    ("GmView-Dialog", [("DefSize", [4096, 4096])] + GM_VIEW_DIALOG),
    # The party window in the upper left, under the effects: at its least
    # width (200); its height follows its content.
    ("GmView-Party", [("DefSize", [4096, 4096]), ("Party", [8, 48, 200, 240, "LT"])]),
    # The store, filling the screen: the logo in the upper left, the
    # navigation bar (leave, cart, checkout) in the upper right, the top bar
    # and the category strip under them, the shown page below, and the page
    # buttons with the warning line along the bottom edge.
    ("Store-Base", [
        ("DefSize", [4096, 4096]),
        ("Logo", [16, 8, 256, 64, "LT"]),
        ("NavBar", [4080, 28, 0, 32, "RT"]),
        ("TopBar", [0, 80, 4096, 8, "LRT"]),
        ("Categories", [0, 88, 4096, 40, "LRT"]),
        ("StartPage", [0, 88, 4096, 4008, "LRTB"]),
        ("Promo", [16, 136, 4064, 3944, "LRTB"]),
        ("Store", [16, 136, 4064, 3896, "LRTB"]),
        ("Confirm", [16, 88, 4064, 3992, "LRTB"]),
        ("BtnShopPrev", [16, 4044, 160, 36, "LB"]),
        ("BtnPrev", [16, 4044, 160, 36, "LB"]),
        ("BtnCancel", [16, 4044, 160, 36, "LB"]),
        ("BtnNext", [3920, 4044, 160, 36, "RB"]),
        ("Warning", [192, 4044, 3712, 36, "LRB"]),
    ]),
    # The store's form pages between the logo and the bottom buttons.
    ("Store-Checkout", [
        ("DefSize", [4096, 4096]),
        ("Checkout", [16, 88, 4064, 3944, "LRTB"]),
        ("CheckoutNext", [3920, 4044, 160, 36, "RB"]),
    ]),
    ("Store-CreateNew", [
        ("DefSize", [4096, 4096]),
        ("CreateLogin", [16, 88, 4064, 3944, "LRTB"]),
        ("CreateNew", [16, 88, 4064, 3944, "LRTB"]),
        ("NewNext", [3920, 4044, 160, 36, "RB"]),
    ]),
    ("Store-Link", [
        ("DefSize", [4096, 4096]),
        ("LinkExisting", [16, 88, 4064, 3944, "LRTB"]),
        ("LoginNext", [3920, 4044, 160, 36, "RB"]),
    ]),
    ("Store-PhonePay", [
        ("DefSize", [4096, 4096]),
        ("PhonePayment", [16, 88, 4064, 3944, "LRTB"]),
    ]),
    # The gold amount dialog: prompt, amount field with its Max button, OK and Cancel.
    ("GmGoldSplit", [
        ("DefSize", [320, 150]),
        ("TxtPrompt", [16, 12, 288, 22, "LRT"]),
        ("GoldEdit", [16, 46, 176, 26, "LRT"]),
        ("BtnMax", [200, 44, 104, 30, "RT"]),
        ("BtnOk", [16, 108, 136, 30, "LB"]),
        ("BtnCancel", [168, 108, 136, 30, "RB"]),
    ]),
    # The gold amount field: platinum and gold numbers, each with its icon and spinner.
    ("GmGoldEdit", [
        ("DefSize", [176, 26]),
        ("EditPlat", [0, 0, 52, 26, "LT"]),
        ("SpinPlat", [52, 0, 14, 26, "LT"]),
        ("IconPlat", [66, 1, 24, 24, "LT"]),
        ("EditGold", [92, 0, 46, 26, "LT"]),
        ("SpinGold", [138, 0, 14, 26, "LT"]),
        ("IconGold", [152, 1, 24, 24, "LT"]),
    ]),
    # The chat window: filter buttons and tabs over the log, the mode button
    # and the edit lines under it; the whisper tab adds the name line.
    # The chat window at its place in the game view (220 x 240): the filter
    # buttons and tabs along the top, the log below them, the state switch
    # and the message line (a whisper's name field before it) along the bottom.
    ("GmChat", [
        ("DefSize", [220, 240]),
        ("Filters", [0, 0, 220, 32, "LRT"]),
        ("Tabs", [0, 36, 220, 40, "LRT"]),
        ("Log", [0, 80, 220, 120, "LRTB"]),
        ("BtnStateSwitch", [0, 204, 40, 32, "LB"]),
        ("EditMessage", [44, 204, 176, 32, "LRB"]),
        ("EditName", [44, 204, 80, 32, "LB"]),
    ]),
    ("GmChat-MessageOnly", [("DefSize", [220, 240]), ("EditMessage", [44, 204, 176, 32, "LRB"])]),
    ("GmChat-NameAndMessage", [("DefSize", [220, 240]), ("EditName", [44, 204, 80, 32, "LB"]),
                               ("EditMessage", [128, 204, 92, 32, "LRB"])]),
    # The stack split dialog: prompt, count field and spinner, Max, OK and Cancel.
    ("GmItemSplit", [
        ("DefSize", [320, 150]),
        ("TxtPrompt", [16, 12, 288, 22, "LRT"]),
        ("EditValue", [16, 46, 150, 26, "LRT"]),
        ("Spinner", [170, 44, 22, 30, "RT"]),
        ("BtnMax", [200, 44, 104, 30, "RT"]),
        ("BtnOk", [16, 108, 136, 30, "LB"]),
        ("BtnCancel", [168, 108, 136, 30, "RB"]),
    ]),
    # The vendor window in the game view, small and big, and its panes: the
    # merchant's goods or the player's bags above the selected item's detail.
    ("GmView-Vendor", [("DefSize", [4096, 4096]), ("Vendor", [1788, 1748, 520, 600, ""])]),
    ("GmView-Vendor-Big", [("DefSize", [4096, 4096]), ("Vendor", [1648, 1648, 800, 800, ""])]),
    ("VnBuy", [
        ("DefSize", [500, 560]),
        ("TxtHelp", [10, 8, 480, 40, "LRT"]),
        ("ListItems", [10, 52, 480, 270, "LRTB"]),
        ("Detail", [10, 330, 480, 120, "LRB"]),
        ("TxtGold", [10, 460, 200, 24, "LB"]),
        ("GoldInv", [220, 460, 270, 24, "RB"]),
        ("BtnBuy", [10, 510, 200, 32, "LB"]),
        ("BtnExit", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnSell", [
        ("DefSize", [500, 560]),
        ("TxtHelp", [10, 8, 480, 40, "LRT"]),
        ("PlayerInventory", [10, 52, 480, 300, "LRTB"]),
        ("ItemDetail", [10, 360, 480, 120, "LRB"]),
        ("BtnSell", [10, 510, 200, 32, "LB"]),
        ("BtnExit", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnBuy-Item-Detail", VN_ITEM_DETAIL),
    ("VnSell-Item-Detail", VN_ITEM_DETAIL),
    # The trader panes: the goods or the player's bags, the quoted item's
    # detail over the quote button, and the profession filter row.
    ("VnTradeBuy", [
        ("DefSize", [500, 560]),
        ("TxtHelp", [10, 8, 480, 36, "LRT"]),
    ] + [("profBtn%d" % i, [10 + 36 * i, 46, 32, 32, "LT"]) for i in range(11)] + [
        ("ListItems", [10, 84, 480, 250, "LRTB"]),
        ("QuoteBackground", [10, 340, 480, 120, "LRB"]),
        ("ItemDetail", [10, 340, 480, 120, "LRB"]),
        ("TxtHelpQuote", [20, 350, 460, 40, "LRB"]),
        ("BtnRequestQuote", [150, 400, 200, 32, "B"]),
        ("TxtGoldLabel", [10, 470, 200, 24, "LB"]),
        ("GoldInv", [220, 470, 270, 24, "RB"]),
        ("BtnBuy", [10, 510, 200, 32, "LB"]),
        ("BtnExit", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnTradeSell", [
        ("DefSize", [500, 560]),
        ("TxtHelp", [10, 8, 480, 36, "LRT"]),
        ("PlayerInventory", [10, 48, 480, 286, "LRTB"]),
        ("QuoteBackground", [10, 340, 480, 120, "LRB"]),
        ("ItemDetail", [10, 340, 480, 120, "LRB"]),
        ("TxtHelpQuote", [20, 350, 460, 40, "LRB"]),
        ("BtnRequestQuote", [150, 400, 200, 32, "B"]),
        ("BtnSell", [10, 510, 200, 32, "LB"]),
        ("BtnExit", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnLearnSkill", [
        ("DefSize", [500, 560]),
        ("ListStock", [10, 8, 480, 440, "LRTB"]),
        ("TxtCost", [10, 456, 480, 44, "LRB"]),
        ("BtnAccept", [10, 510, 200, 32, "LB"]),
        ("BtnCancel", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnCustomize", [
        ("DefSize", [500, 560]),
        ("TxtHelp", [10, 8, 480, 40, "LRT"]),
        ("PlayerInventory", [10, 52, 480, 300, "LRTB"]),
        ("ItemDetail", [10, 360, 480, 120, "LRB"]),
        ("BtnCustomize", [10, 510, 200, 32, "LB"]),
        ("BtnExit", [290, 510, 200, 32, "RB"]),
    ]),
    ("VnCustomize-Item-Detail", VN_ITEM_DETAIL),
    ("VnTradeBuy-Item-Detail", VN_ITEM_DETAIL),
    ("VnTradeSell-Item-Detail", VN_ITEM_DETAIL),
    ("VnPlayerInventory", [
        ("DefSize", [480, 300]),
        ("BagSelect", [0, 0, 192, 32, "LT"]),
        ("TxtGold", [200, 4, 120, 24, "RT"]),
        ("GoldInv", [330, 4, 150, 24, "RT"]),
        ("ListItems", [0, 40, 480, 260, "LRTB"]),
    ]),
    ("VnQuantity", [
        ("DefSize", [120, 30]),
        ("TxtLabel", [0, 4, 44, 22, "L"]),
        ("Edit", [46, 2, 50, 26, "LR"]),
        ("Spinner", [98, 0, 22, 30, "R"]),
    ]),
    # The inventory's equipment pane: armour slots down the left, weapons,
    # costumes and the cape down the right, the doll between them, the
    # visibility toggles beside their pieces, the gold and the buttons below.
    ("Inventory-Equipment", [
        ("DefSize", [256, 300]),
        ("Doll", [56, 8, 144, 240, "LT"]),
        ("Helm", [8, 8, 40, 48, "LT"]),
        ("ChestArmor", [8, 58, 40, 48, "LT"]),
        ("Gloves", [8, 108, 40, 48, "LT"]),
        ("LegArmor", [8, 158, 40, 48, "LT"]),
        ("Boots", [8, 208, 40, 48, "LT"]),
        ("PrimaryHand", [208, 8, 40, 48, "LT"]),
        ("SecondaryHand", [208, 58, 40, 48, "LT"]),
        ("Costume1", [208, 108, 40, 48, "LT"]),
        ("Costume2", [208, 158, 40, 48, "LT"]),
        ("Cape", [208, 208, 40, 48, "LT"]),
        ("VisHelm", [50, 8, 24, 24, "LT"]),
        ("VisCostume1", [182, 108, 24, 24, "LT"]),
        ("VisCostume2", [182, 158, 24, 24, "LT"]),
        ("VisCape", [182, 208, 24, 24, "LT"]),
        ("Gold", [8, 264, 140, 28, "LT"]),
        ("ConfigEquipSets", [152, 264, 96, 28, "LT"]),
        ("PvpItem", [152, 232, 48, 24, "LT"]),
    ]),
    # The dye window: the preview above, the four dye slots in a row, the
    # status line and the two buttons at the bottom.
    ("GmView-Dye", [
        ("DefSize", [400, 600]),
        ("Preview", [16, 16, 368, 380, "LRT"]),
        ("Dye1", [56, 410, 52, 64, "T"]),
        ("Dye2", [132, 410, 52, 64, "T"]),
        ("Dye3", [216, 410, 52, 64, "T"]),
        ("Dye4", [292, 410, 52, 64, "T"]),
        ("MixWarning", [16, 490, 368, 40, "LRT"]),
        ("Apply", [16, 552, 176, 32, "LB"]),
        ("Cancel", [208, 552, 176, 32, "RB"]),
    ]),
    # The stylist: the preview and the two check boxes on the left, the four
    # rows of portraits and the size slider on the right, texts and buttons below.
    ("GmView-Hair", [
        ("DefSize", [720, 640]),
        ("Preview", [16, 16, 300, 440, "LT"]),
        ("CheckboxGender", [16, 464, 300, 24, "LT"]),
        ("CheckboxHelm", [16, 492, 300, 24, "LT"]),
        ("FaceLabel", [332, 16, 372, 20, "LRT"]),
        ("FacePicker", [332, 36, 372, 88, "LRT"]),
        ("StyleLabel", [332, 128, 372, 20, "LRT"]),
        ("HairStylePicker", [332, 148, 372, 88, "LRT"]),
        ("ColorLabel", [332, 240, 372, 20, "LRT"]),
        ("HairColorPicker", [332, 260, 372, 88, "LRT"]),
        ("SkinColorLabel", [332, 352, 372, 20, "LRT"]),
        ("SkinColorPicker", [332, 372, 372, 88, "LRT"]),
        ("ScaleLabel", [332, 464, 372, 20, "LRT"]),
        ("SizeSlider", [332, 488, 372, 24, "LRT"]),
        ("InfoText", [16, 524, 688, 36, "LRB"]),
        ("CostText", [16, 560, 688, 24, "LRB"]),
        ("Random", [16, 596, 160, 32, "LB"]),
        ("Apply", [376, 596, 160, 32, "RB"]),
        ("Cancel", [544, 596, 160, 32, "RB"]),
    ]),
    # A stylist picker: its strip of 84 x 84 portraits fills it.
    ("GmView-StylistOptions", [
        ("DefSize", [372, 88]),
        ("Icons", [0, 0, 372, 88, "LRTB"]),
    ]),
    # The world map's outpost info pane: the picture in its frame at the top
    # left, the title and description beside it (the tabard of a holding
    # guild at the right), the district chooser and the two buttons below.
    ("GmMapInfo", [
        ("DefSize", [360, 392]),
        ("BorderThumb", [12, 12, 136, 136, "LT"]),
        ("ImgThumb", [16, 16, 128, 128, "LT"]),
        ("TxtTitle", [156, 16, 188, 24, "LRT"]),
        ("TabardAlliance", [296, 44, 48, 96, "RT"]),
        ("TxtDesc", [156, 44, 132, 200, "LRT"]),
        ("District", [16, 260, 328, 28, "LRB"]),
        ("BtnTravel", [16, 344, 160, 32, "LB"]),
        ("BtnCancel", [184, 344, 160, 32, "RB"]),
    ]),
    # The same for a port: the list of the other worlds' ports above the chooser.
    ("GmMapInfo-UsingPortList", [
        ("DefSize", [360, 520]),
        ("BorderThumb", [12, 12, 136, 136, "LT"]),
        ("ImgThumb", [16, 16, 128, 128, "LT"]),
        ("TxtTitle", [156, 16, 188, 24, "LRT"]),
        ("TabardAlliance", [296, 44, 48, 96, "RT"]),
        ("TxtDesc", [156, 44, 132, 200, "LRT"]),
        ("TxtPorts", [16, 256, 328, 20, "LRT"]),
        ("GapPorts", [16, 276, 328, 4, "LRT"]),
        ("ListPorts", [16, 280, 328, 120, "LRTB"]),
        ("District", [16, 412, 328, 28, "LRB"]),
        ("BtnTravel", [16, 472, 160, 32, "LB"]),
        ("BtnCancel", [184, 472, 160, 32, "RB"]),
    ]),
    # A guild hall: no district chooser.
    ("GmMapInfo-GuildHall", [
        ("DefSize", [360, 352]),
        ("BorderThumb", [12, 12, 136, 136, "LT"]),
        ("ImgThumb", [16, 16, 128, 128, "LT"]),
        ("TxtTitle", [156, 16, 188, 24, "LRT"]),
        ("TabardAlliance", [296, 44, 48, 96, "RT"]),
        ("TxtDesc", [156, 44, 132, 200, "LRT"]),
        ("BtnTravel", [16, 304, 160, 32, "LB"]),
        ("BtnCancel", [184, 304, 160, 32, "RB"]),
    ]),
    # The mercenary roster: the slot icons above, the preview at the left,
    # the slot's text, the chatter and the buttons at the right.
    ("GmView-MercenaryRoster", [
        ("DefSize", [700, 560]),
        ("RosterPicker", [16, 16, 668, 88, "LRT"]),
        ("Preview", [16, 112, 300, 432, "LTB"]),
        ("InfoText", [332, 112, 352, 120, "LRT"]),
        ("CostText", [332, 240, 300, 40, "LRT"]),
        ("SpinnerChatter", [640, 240, 44, 40, "RT"]),
        ("Random", [332, 512, 112, 32, "LB"]),
        ("Apply", [452, 512, 112, 32, "LB"]),
        ("Cancel", [572, 512, 112, 32, "RB"]),
    ]),
]

# Sound categories: volume and reverb send in hundredths of a decibel, the
# number of sounds that may play at once, and 3D mode (0 2D, 1 3D).
CATEGORIES = [
    ("music", [("Volume", [0]), ("Effects", [-10000]), ("MinSounds", [1]), ("MaxSounds", [2])]),
    ("ui", [("Volume", [-200]), ("Effects", [-10000]), ("MinSounds", [2]), ("MaxSounds", [6])]),
    ("ambient", [("Volume", [-400]), ("Effects", [-600]), ("MinSounds", [2]), ("MaxSounds", [8]),
                 ("3DMode", [1])]),
    ("effect", [("Volume", [0]), ("Effects", [-300]), ("MinSounds", [4]), ("MaxSounds", [16]),
                ("3DMode", [1])]),
    ("voice", [("Volume", [0]), ("Effects", [-10000]), ("MinSounds", [1]), ("MaxSounds", [3])]),
]

# Listener environments, from dry to large and echoing.
ENVIRONMENTS = [
    ("Open", [("RoomEffect", [-1000]), ("RoomEffectHF", [-100]), ("DecayTime", [1.5]),
              ("Reflections", [-2600]), ("Reverb", [200])]),
    ("Room", [("RoomEffect", [-1000]), ("RoomEffectHF", [-450]), ("DecayTime", [0.4]),
              ("DecayHFRatio", [0.8]), ("Reflections", [-1650]), ("ReflectionsDelay", [0.002]),
              ("Reverb", [150]), ("ReverbDelay", [0.003])]),
    ("Hall", [("RoomEffect", [-1000]), ("RoomEffectHF", [-300]), ("DecayTime", [3.2]),
              ("DecayHFRatio", [0.6]), ("Reflections", [-1200]), ("ReflectionsDelay", [0.02]),
              ("Reverb", [-200]), ("ReverbDelay", [0.03]), ("EnvironmentDiffusion", [1.0])]),
    ("Cave", [("RoomEffect", [-1000]), ("RoomEffectHF", [0]), ("DecayTime", [2.9]),
              ("DecayHFRatio", [1.3]), ("Reflections", [-600]), ("ReflectionsDelay", [0.015]),
              ("Reverb", [-300]), ("ReverbDelay", [0.022]), ("EchoTime", [0.25]),
              ("EchoDepth", [0.3])]),
]

# ---- Images --------------------------------------------------------------------

class Image:
    """ARGB pixels, row 0 at the top."""

    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y * self.w + x] = c

    def tga(self):
        # Uncompressed true colour, 32 bits with 8 of alpha, top-left origin.
        head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, self.w, self.h, 32, 0x28)
        body = bytearray()
        for c in self.px:
            body += struct.pack("<I", c)  # B, G, R, A in file order
        return head + bytes(body)

    def dds(self):
        """A DXT5 DDS with the mip levels down to 4 x 4 (sides powers of two,
        at least 4): every 4 x 4 block of a level is one colour, the average
        of the texels it covers (the colour as 5-6-5), and one alpha."""
        levels, blocks = 0, bytearray()
        w, h = self.w, self.h
        while w >= 4 and h >= 4:
            sx, sy = self.w // w * 4, self.h // h * 4  # texels of the image a block covers
            for by in range(h // 4):
                for bx in range(w // 4):
                    sums = [0, 0, 0, 0]
                    for y in range(by * sy, (by + 1) * sy):
                        for x in range(bx * sx, (bx + 1) * sx):
                            c = self.px[y * self.w + x]
                            for k, shift in enumerate((24, 16, 8, 0)):
                                sums[k] += (c >> shift) & 255
                    a, r, g, b = (int(round(v / (sx * sy))) for v in sums)
                    rgb565 = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                    blocks += struct.pack("<BB6sHHI", a, a, bytes(6), rgb565, rgb565, 0)
            levels += 1
            w, h = w // 2, h // 2
        top = (self.w // 4) * (self.h // 4) * 16
        # Flags: caps, height, width, pixel format, mipmap count, linear size;
        # caps: texture, complex, mipmap.
        head = struct.pack("<4sIIIIIII", b"DDS ", 124, 0xA1007, self.h, self.w, top, 0, levels)
        head += bytes(44)
        head += struct.pack("<II4sIIIII", 32, 4, b"DXT5", 0, 0, 0, 0, 0)
        head += struct.pack("<IIIII", 0x401008, 0, 0, 0, 0)
        return head + bytes(blocks)


def argb(a, r, g, b):
    return (a << 24) | (r << 16) | (g << 8) | b


def lerp(c0, c1, t):
    out = 0
    for s in (24, 16, 8, 0):
        a, b = (c0 >> s) & 255, (c1 >> s) & 255
        out |= int(round(a + (b - a) * t)) << s
    return out


INK = argb(255, 16, 20, 28)
GOLD = argb(255, 200, 164, 84)
GOLD_DARK = argb(255, 120, 92, 40)
SLATE = argb(235, 38, 48, 66)
SLATE_LIGHT = argb(235, 70, 86, 112)
WHITE = argb(255, 255, 255, 255)


def framed(w, h, fill_top, fill_bottom, edge=GOLD, inner=GOLD_DARK):
    """A panel: a 1-pixel ink line, a 2-pixel edge, a 1-pixel inner line and
    a vertical gradient fill."""
    img = Image(w, h)
    for y in range(h):
        img.rect(0, y, w, y + 1, lerp(fill_top, fill_bottom, y / max(h - 1, 1)))
    for i, c in ((0, INK), (1, edge), (2, edge), (3, inner)):
        img.rect(i, i, w - i, i + 1, c)
        img.rect(i, h - 1 - i, w - i, h - i, c)
        img.rect(i, i, i + 1, h - i, c)
        img.rect(w - 1 - i, i, w - i, h - i, c)
    return img


def inside(poly, x, y):
    """Even-odd test of the point (x, y) against the polygon."""
    hit = False
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i], poly[i - 1]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


# The arrow's outline, its tip at the top-left corner.
ARROW = [(0, 0), (0, 22), (5.5, 17), (9.5, 26), (13, 24.5), (9, 16.5), (16.5, 16)]


def arrow_cursor():
    """32 x 32, hot spot at the top-left pixel: a white arrow with an ink
    rim (pixels of the arrow next to one outside it), the rest transparent."""
    img = Image(32, 32)
    at = lambda x, y: 0 <= x < 32 and 0 <= y < 32 and inside(ARROW, x + 0.5, y + 0.5)
    for y in range(32):
        for x in range(32):
            if at(x, y):
                rim = not (at(x - 1, y) and at(x + 1, y) and at(x, y - 1) and at(x, y + 1))
                img.put(x, y, INK if rim or x == 0 or y == 0 else WHITE)
    return img


def hand_cursor():
    """32 x 32, hot spot (8, 0): a pointing finger over a round hand."""
    img = Image(32, 32)
    img.rect(6, 0, 11, 14, INK)
    img.rect(7, 1, 10, 14, WHITE)
    img.rect(3, 12, 20, 26, INK)
    img.rect(4, 13, 19, 25, WHITE)
    return img


def double_arrow_cursor(dx, dy):
    """32 x 32, hot spot (16, 16): a white two-headed arrow with an ink rim
    through the centre along (dx, dy), for the sizing cursors."""
    img = Image(32, 32)
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n

    def at(x, y):
        if not (0 <= x < 32 and 0 <= y < 32):
            return False
        px, py = x + 0.5 - 16, y + 0.5 - 16
        u, v = abs(px * ux + py * uy), abs(-px * uy + py * ux)
        return u <= 13 and (v <= 1.6 if u <= 7 else v <= 13 - u)

    for y in range(32):
        for x in range(32):
            if at(x, y):
                rim = not (at(x - 1, y) and at(x + 1, y) and at(x, y - 1) and at(x, y + 1))
                img.put(x, y, INK if rim else WHITE)
    return img


def cells(w, h, n, cell, draw):
    """n square cells of cell pixels in a row, each drawn by draw(img, x0, i)."""
    img = Image(w, h)
    for i in range(n):
        draw(img, i * cell, i)
    return img


def check_cell(img, x0, i):
    # Box, then a tick in cells 1, 3 and 5 (the checked states).
    img.rect(x0 + 2, 2, x0 + 19, 19, INK)
    img.rect(x0 + 3, 3, x0 + 18, 18, SLATE_LIGHT if i >= 2 else SLATE)
    if i % 2 == 1:
        for k in range(5):
            img.rect(x0 + 5 + k, 10 + k, x0 + 7 + k, 12 + k, GOLD)
        for k in range(8):
            img.rect(x0 + 9 + k, 13 - k, x0 + 11 + k, 15 - k, GOLD)


def close_cell(img, x0, i):
    back = (SLATE, SLATE_LIGHT, GOLD_DARK)[i]
    img.rect(x0 + 1, 1, x0 + 15, 15, INK)
    img.rect(x0 + 2, 2, x0 + 14, 14, back)
    for k in range(8):
        img.rect(x0 + 4 + k, 4 + k, x0 + 5 + k, 5 + k, WHITE)
        img.rect(x0 + 11 - k, 4 + k, x0 + 12 - k, 5 + k, WHITE)


def bullet(size):
    """A gold diamond with an ink rim, centred in a square of size pixels."""
    img = Image(size, size)
    c = size / 2
    r = size * 0.4
    for y in range(size):
        for x in range(size):
            d = abs(x + 0.5 - c) + abs(y + 0.5 - c)
            if d <= r:
                img.put(x, y, GOLD if d <= r - 1.5 else INK)
    return img


def arrows(vertical):
    """64 x 16: four 16 x 16 cells in a row: up (left) and down (right),
    each normal then pressed."""
    img = Image(64, 16)
    for i in range(4):
        x0, pressed, back = i * 16, i % 2 == 1, None
        back = SLATE_LIGHT if pressed else SLATE
        img.rect(x0, 0, x0 + 16, 16, INK)
        img.rect(x0 + 1, 1, x0 + 15, 15, back)
        for k in range(5):
            a, b = 8 - k, 8 + k
            row = 5 + k if i < 2 else 10 - k
            if vertical:
                img.rect(x0 + a, row, x0 + b, row + 1, GOLD)
            else:
                img.rect(x0 + row, a, x0 + row + 1, b, GOLD)
    return img


def ime_indicator():
    """128 x 128: 24 cells of 17 x 17, seven a row: a framed letter-like mark
    per input mode."""
    img = Image(128, 128)
    for i in range(24):
        x0, y0 = (i % 7) * 17, (i // 7) * 17
        img.rect(x0 + 1, y0 + 1, x0 + 16, y0 + 16, INK)
        img.rect(x0 + 2, y0 + 2, x0 + 15, y0 + 15, SLATE_LIGHT if i % 2 else SLATE)
        img.rect(x0 + 5, y0 + 4, x0 + 12, y0 + 6, WHITE)
        img.rect(x0 + 8, y0 + 4, x0 + 10, y0 + 13, WHITE)
    return img


def gradient(w, h, top, bottom):
    img = Image(w, h)
    for y in range(h):
        img.rect(0, y, w, y + 1, lerp(top, bottom, y / max(h - 1, 1)))
    return img


def overlay(w, h, color):
    img = Image(w, h, color)
    return img


DARK = argb(240, 24, 30, 42)
BLUE_TOP, BLUE_BOTTOM = argb(255, 84, 104, 140), argb(255, 40, 52, 76)
GREY_TOP, GREY_BOTTOM = argb(255, 96, 96, 100), argb(255, 60, 60, 64)
GREEN_TOP, GREEN_BOTTOM = argb(255, 88, 132, 96), argb(255, 40, 70, 48)

def ring(size, width, color, dashes=0):
    """A circle line of the width at the edge of a square image, transparent
    elsewhere; with dashes, every other of that many arcs is left out."""
    img = Image(size, size)
    c = (size - 1) / 2.0
    outer = size / 2.0 - 1.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if not (outer - width <= d <= outer):
                continue
            if dashes and int((math.atan2(y - c, x - c) + math.pi) / (2 * math.pi) * dashes * 2) % 2:
                continue
            img.put(x, y, color)
    return img


# file id -> (output name, drawing)
def images():
    btn = lambda top, bottom: framed(32, 32, top, bottom)
    small = lambda top, bottom: framed(32, 32, top, bottom)
    dlg = lambda fill: framed(128, 128, fill, lerp(fill, INK, 0.3))
    return [
        # Cursors: the arrow, the hand over buttons, and the sizing arrows of
        # the window edges (left-right, up-down, and the two diagonals).
        (8957, "cursor_arrow.tga", arrow_cursor()),
        # Ground rings under the agents: the selection's dashed ring (it
        # turns) and the target's plain one (it pulses); the overlay tints them.
        (9091, "ring_selected.tga", ring(64, 5, argb(255, 255, 255, 255), dashes=8)),
        (9089, "ring_target.tga", ring(64, 4, argb(255, 255, 255, 255))),
        (134682, "cursor_hand.tga", hand_cursor()),
        (134688, "cursor_size_we.tga", double_arrow_cursor(1, 0)),
        (134690, "cursor_size_ns.tga", double_arrow_cursor(0, 1)),
        (134692, "cursor_size_nesw.tga", double_arrow_cursor(1, -1)),
        (134694, "cursor_size_nwse.tga", double_arrow_cursor(1, 1)),
        # Dialog frames: nine-part borders and fills, title band, close box.
        # The border of untitled windows (message boxes among them) fills its
        # body like the titled ones, so that nothing behind shows through.
        (134710, "dlg_border.tga", dlg(argb(255, 38, 48, 66))),
        (134712, "dlg_body.tga", dlg(SLATE)),
        (134711, "dlg_body_size_xy.tga", dlg(SLATE)),
        (293020, "dlg_body_size_x.tga", dlg(SLATE)),
        (293021, "dlg_body_size_y.tga", dlg(SLATE)),
        (158484, "dlg_body_filled.tga", dlg(DARK)),
        (134731, "dlg_title.tga", gradient(128, 32, GOLD, GOLD_DARK)),
        (134733, "dlg_close.tga", cells(64, 16, 3, 16, close_cell)),
        # Buttons.
        (134699, "btn_check.tga", cells(128, 32, 6, 21, check_cell)),
        (134700, "btn_hover.tga", overlay(32, 32, argb(64, 255, 255, 255))),
        (134703, "btn_disabled.tga", btn(GREY_TOP, GREY_BOTTOM)),
        (134704, "btn_down.tga", btn(BLUE_BOTTOM, BLUE_TOP)),
        (195338, "btn_down_lit.tga", btn(GREEN_BOTTOM, GREEN_TOP)),
        (134705, "btn_up.tga", btn(BLUE_TOP, BLUE_BOTTOM)),
        (134702, "btn_up_lit.tga", btn(GREEN_TOP, GREEN_BOTTOM)),
        (134707, "btn_small_disabled.tga", small(GREY_TOP, GREY_BOTTOM)),
        (134708, "btn_small_down.tga", small(BLUE_BOTTOM, BLUE_TOP)),
        (134709, "btn_small_up.tga", small(BLUE_TOP, BLUE_BOTTOM)),
        (134698, "frame_plain.tga", framed(32, 32, SLATE, SLATE)),
        (134696, "frame_a.tga", framed(32, 32, SLATE_LIGHT, SLATE)),
        (134697, "frame_b.tga", framed(32, 32, SLATE, DARK)),
        (157942, "btn_small_check.tga", cells(64, 64, 2, 32, check_cell)),
        # Tips, panels, frames and pages.
        (143005, "tip_border.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
        (284000, "tip_filled.tga", framed(32, 32, DARK, DARK)),
        (164469, "text_panel.tga", gradient(512, 32, SLATE_LIGHT, SLATE)),
        (144524, "frame_outer.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
        (156340, "frame_inset.tga", framed(32, 32, DARK, SLATE, GOLD_DARK, INK)),
        (191395, "frame_c.tga", framed(32, 32, SLATE, SLATE_LIGHT)),
        (134720, "page_body.tga", framed(32, 32, SLATE, DARK)),
        (134721, "page_tab_selected.tga", framed(32, 32, SLATE_LIGHT, SLATE)),
        (134722, "page_tab.tga", framed(32, 32, SLATE, DARK)),
        # Edit boxes, drop lists, scroll bars, sliders, separators.
        (134716, "edit_back.tga", framed(32, 16, DARK, DARK, GOLD_DARK, INK)),
        (134717, "edit_back_lit.tga", framed(32, 16, DARK, SLATE, GOLD, INK)),
        (8959, "ime_indicator.tga", ime_indicator()),
        (134715, "drop_open.tga", framed(128, 32, SLATE_LIGHT, SLATE)),
        (134713, "drop_enabled.tga", framed(128, 32, SLATE, DARK)),
        (300838, "drop_disabled.tga", framed(128, 32, GREY_TOP, GREY_BOTTOM)),
        (134714, "drop_popup.tga", framed(32, 32, DARK, DARK)),
        (142998, "drop_frame.tga", framed(32, 32, SLATE, DARK)),
        (134723, "arrows_vert.tga", arrows(True)),
        (134724, "arrows_horz.tga", arrows(False)),
        (134725, "thumb_vert.tga", framed(16, 16, SLATE_LIGHT, SLATE)),
        (134726, "thumb_horz.tga", framed(16, 16, SLATE_LIGHT, SLATE)),
        (134727, "track_vert.tga", gradient(16, 16, DARK, DARK)),
        (134728, "track_horz.tga", gradient(16, 16, DARK, DARK)),
        (134729, "slider_track.tga", gradient(32, 16, GOLD_DARK, INK)),
        (205451, "slider_track_off.tga", gradient(32, 16, GREY_BOTTOM, INK)),
        (134730, "slider_thumb.tga", framed(32, 32, GOLD, GOLD_DARK)),
        (205452, "slider_thumb_off.tga", framed(32, 32, GREY_TOP, GREY_BOTTOM)),
        (294789, "separator_header.tga", gradient(32, 16, GOLD, GOLD_DARK)),
        (143760, "separator.tga", gradient(32, 4, GOLD_DARK, INK)),
        (329728, "separator_second.tga", gradient(32, 4, SLATE_LIGHT, INK)),
        (108147, "bullets.tga", bullets()),
        (134732, "caption_band.tga", gradient(128, 32, SLATE_LIGHT, SLATE)),
        # Framed art: highlight borders, title band, banner, panel, buttons.
        (122679, "highlight_second.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                 SLATE_LIGHT, argb(0, 0, 0, 0))),
        (122681, "highlight_first.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                GOLD, argb(0, 0, 0, 0))),
        (122683, "highlight_both.tga", framed(16, 16, argb(40, 255, 255, 255),
                                               argb(40, 255, 255, 255))),
        (164426, "title_band.tga", gradient(256, 64, GOLD, GOLD_DARK)),
        (205455, "banner.tga", gradient(256, 64, SLATE_LIGHT, DARK)),
        (164437, "panel.tga", framed(128, 128, SLATE, DARK)),
        (151338, "small_button.tga", small_buttons()),
        (143762, "window_buttons.tga", window_buttons()),
        # The reconnect dialog's icons.
        (144535, "reconnect_icons.tga", reconnect_icons()),
        # The markup image sheet: the bullet of markup texts.
        (192402, "markup_bullet.tga", bullet(32)),
        # The music plug-in status of the sound options page.
        (153578, "music_status.tga", music_status()),
        # Character selection: the info pane's panel, the selector's band,
        # the cards' frame and glow, the empty slot and two region pictures.
        (296984, "charsel_info.tga", framed(128, 128, SLATE, DARK)),
        (200570, "charsel_band.tga", gradient(1024, 256, argb(0, 0, 0, 0), DARK)),
        (164307, "card_frame.tga", framed(64, 64, GOLD, GOLD_DARK)),
        (164397, "card_glow.tga", gradient(64, 16, argb(255, 255, 230, 150), argb(0, 255, 200, 80))),
        (164398, "card_empty.tga", framed(128, 128, SLATE_LIGHT, DARK)),
        (164400, "card_region0.tga", gradient(128, 128, argb(255, 90, 120, 160), argb(255, 30, 40, 60))),
        (164404, "card_region7.tga", gradient(128, 128, argb(255, 120, 150, 90), argb(255, 40, 50, 30))),
        # The purchase panel's pictures: the offer flags' and the offers'.
        (347724, "buy_slots_tall.tga", gradient(512, 512, GOLD, DARK)),
        (350610, "buy_flag8.tga", gradient(256, 256, SLATE_LIGHT, DARK)),
        (357496, "buy_flag20.tga", gradient(256, 256, GOLD_DARK, DARK)),
        (361131, "buy_flag40.tga", gradient(256, 256, GOLD, SLATE)),
        (344374, "buy_offer7.tga", gradient(256, 256, SLATE_LIGHT, SLATE)),
        (344372, "buy_offer31.tga", gradient(256, 256, SLATE, DARK)),
        (344384, "buy_offer100.tga", gradient(256, 256, GOLD_DARK, SLATE)),
        (369573, "buy_flag10000.tga", gradient(256, 256, SLATE_LIGHT, INK)),
        (369577, "buy_flag8000.tga", gradient(256, 256, GOLD, INK)),
        (369579, "buy_flag4000.tga", gradient(256, 256, GOLD_DARK, INK)),
        # Character creation: the cards of the chapters, professions, sexes
        # and character kinds, the state bar's highlight and markers, the
        # camera help, the appearance pickers' art, the download icons, the
        # faction pictures and the icon frames (the selection ring draws the
        # cards' glow picture).
        *creation_images(),
        # The skill pictures and the skill and weapon bars' art.
        *skill_images(),
        # Progress bars: the four colour strips (filled left of column 180,
        # the edge 180-185, empty from 186), the frame border and the two
        # glow borders of a pulse.
        (205419, "progress_0.tga", progress_strip(argb(255, 200, 40, 40))),
        (205420, "progress_1.tga", progress_strip(argb(255, 60, 170, 60))),
        (205421, "progress_2.tga", progress_strip(argb(255, 60, 110, 210))),
        (205422, "progress_3.tga", progress_strip(argb(255, 220, 180, 60))),
        (205423, "progress_glow_0.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                argb(160, 255, 240, 200), argb(80, 255, 240, 200))),
        (205424, "progress_border.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                GOLD_DARK, INK)),
        (205425, "progress_glow_1.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                argb(160, 200, 230, 255), argb(80, 200, 230, 255))),
        # Progress bar variants: the fade bar and its overlay (16 x 16 strips,
        # the edge at columns 5-6) and border; the tinted bar's ten strips,
        # the strip the team colours tint, its two frames and highlights; the pips.
        (198581, "progress_fade_bar.tga", small_strip(argb(255, 200, 200, 200))),
        (198582, "progress_fade_overlay.tga", small_strip(argb(60, 255, 255, 255))),
        (198583, "progress_fade_border.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
    ] + [
        (file, "progress_tint_%d.tga" % i, small_strip(color)) for i, (file, color) in enumerate([
            (205426, argb(255, 200, 40, 40)), (205427, argb(255, 60, 170, 60)),
            (205428, argb(255, 60, 110, 210)), (205429, argb(255, 220, 180, 60)),
            (205430, argb(255, 160, 60, 200)), (205431, argb(255, 60, 190, 190)),
            (205432, argb(255, 230, 120, 40)), (205433, argb(255, 150, 150, 150)),
            (205434, argb(255, 240, 240, 240)), (205436, argb(255, 110, 80, 50))])
    ] + [
        (205435, "progress_team.tga", small_strip(argb(255, 200, 200, 200))),
        (205437, "progress_tint_frame_wide.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
        (205438, "progress_tint_frame.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
        (205439, "progress_highlight_a.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                    WHITE, argb(0, 0, 0, 0))),
        (205440, "progress_highlight_b.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                    GOLD, argb(0, 0, 0, 0))),
        (205441, "progress_highlight_ab.tga", framed(16, 16, argb(0, 0, 0, 0), argb(0, 0, 0, 0),
                                                     GOLD, WHITE)),
        (31522, "progress_pips.tga", pips()),
        # The picture of a map without one of its own (map 0).
        (164483, "map_picture.tga", framed(256, 256, argb(255, 70, 96, 60), argb(255, 40, 58, 80))),
        # The tabard's shading: lighter at the top, darker towards the hem.
        (107270, "tabard_shading.tga", gradient(64, 64, argb(255, 255, 255, 255),
                                                argb(255, 120, 120, 120))),
        # The store's shopping pages: the start page's banner (banner 12, the
        # choice of a visit without entry flags) and the ornaments beside it,
        # the small icon of tiles and headings, the headings' strip, the hover
        # border, and the tile pictures of the local world's five products.
        (369093, "store_banner.tga", framed(1024, 256, argb(255, 40, 70, 130), argb(255, 20, 30, 60))),
        (296965, "store_ornament.tga", gradient(64, 64, argb(255, 30, 45, 80), argb(255, 15, 20, 40))),
        (200559, "store_icon.tga", bullet(16)),
        (296979, "store_strip.tga", gradient(32, 32, argb(255, 120, 90, 40), argb(255, 60, 40, 20))),
        (296963, "store_hover.tga", framed(32, 32, argb(0, 0, 0, 0), argb(0, 0, 0, 0), WHITE, GOLD)),
    ] + [
        (file, "store_product_%d.tga" % i, framed(256, 256, top, lerp(top, INK, 0.4)))
        for i, (file, top) in enumerate([
            (0x3900, argb(255, 180, 60, 40)), (0x3901, argb(255, 50, 140, 70)),
            (0x3902, argb(255, 70, 90, 180)), (0x3903, argb(255, 170, 140, 50)),
            (0x3904, argb(255, 120, 70, 150))])
    ] + [
        # The start menu: the bar's four states, the menu's border, the
        # entries' icons, and the cursors of a dragged icon.
        *start_menu_images(),
        # The compass: agent dots, the target ring, the quest marker, the
        # pings, the flags and the map's fill.
        *compass_images(),
    ] + [
        # The attribute list's buttons: idle, hovered, pressed and disabled
        # faces of the decrease button (top row) and the increase button.
        (109042, "attrib_buttons.tga", attrib_buttons()),
        # The factions page's icons: a shield in each faction's colour.
        (191406, "faction_0.tga", faction_icon(argb(255, 190, 60, 50))),
        (191408, "faction_1.tga", faction_icon(argb(255, 60, 110, 200))),
        (191412, "faction_2.tga", faction_icon(argb(255, 70, 160, 80))),
        (369945, "faction_3.tga", faction_icon(argb(255, 160, 120, 200))),
        # The commanders' buttons: the pet's and the hero's three behaviours
        # (off and on of each), the hero's attack button (idle, targeting,
        # disabled, carrying a bundle) and the hover frame over all of them.
        (0x01045A5E, "pet_behaviour_buttons.tga", commander_buttons(PET_MARKS)),
        (0x0104125A, "hero_behaviour_buttons.tga", commander_buttons(HERO_MARKS)),
        (0x0104125B, "hero_attack_buttons.tga", attack_buttons()),
        (0x0102573B, "commander_hover.tga", hover_frame()),
    ] + [
        # The dolls' backdrop: two soft light textures that the doll scrolls
        # and tints with the backdrop colour.
        (122669, "doll_backdrop_0.tga", backdrop_layer(4, 200)),
        (122670, "doll_backdrop_1.tga", backdrop_layer(3, 225)),
        # The colour picker's sheet: the swatch frame, unused, the lit frame
        # and the white swatch picture that each swatch tints.
        (175123, "colour_swatches.tga", swatch_sheet()),
        # The feat board's medals for the first three places (in the rows and,
        # larger with a plain fourth for later places, in the detail tip).
        (193161, "feat_medals.tga", feat_medal_rows()),
        (193163, "feat_medals_large.tga", feat_medal_cells()),
        # The crafter's material icons: a gem of its own colour per material
        # (41 cells of 16 x 16, eight to a row).
        (143027, "vn_materials.tga", vn_material_icons()),
        # The tabard designer's buttons: released and pressed faces of the
        # large and small left steps, the small and large right steps, and
        # the zoom (10 cells of 21 x 21, six to a row).
        (111776, "vn_tabard_buttons.tga", vn_tabard_buttons()),
    ] + [
        # The score boxes' icons, which the boxes tint in the team's colour.
        *observer_images(),
    ] + [
        # The crafting materials' icons (cells of 16 x 16, eight to a row); the
        # second sheet the material storage lays over them is the crafter's
        # icon sheet 143027 above.
        (199313, "material_icons.tga", material_icons(38)),
        # The salvage window's option pictures: 11 cells of 64 x 64 (cell 3,
        # the crafting materials, for an option without an item).
        (175137, "salvage_options.tga", cell_sheet(256, 256, 64, 64, 11, argb(255, 170, 140, 90))),
    ] + [
        # The account storage's tab icons: 10 cells of 32 x 32, four to a row.
        (277149, "storage_tab_icons.tga", cell_sheet(128, 128, 32, 32, 10, argb(255, 200, 170, 110))),
    ]


MEDALS = (argb(255, 230, 190, 60), argb(255, 200, 204, 212), argb(255, 190, 120, 70),
          argb(255, 120, 120, 128))


def ellipse(img, cx, cy, rx, ry, fill, edge):
    for y in range(img.h):
        for x in range(img.w):
            d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
            if d <= 1.0:
                img.put(x, y, edge if d > 0.7 else fill)


def feat_medal_rows():
    """Three 32 x 32 cells stacked in a 32 x 128 sheet. The sheet is stored
    128 wide (four times), so every medal is drawn four times as wide."""
    img = Image(128, 128)
    for i in range(3):
        ellipse(img, 64, 32 * i + 16, 56, 14, MEDALS[i], lerp(MEDALS[i], INK, 0.4))
    return img


def feat_medal_cells():
    """Four 64 x 96 cells side by side: the places 1-3 and any later place."""
    img = Image(256, 128)
    for i in range(4):
        ellipse(img, 64 * i + 32, 40, 28, 28, MEDALS[i], lerp(MEDALS[i], INK, 0.4))
        img.rect(64 * i + 24, 68, 64 * i + 40, 92, lerp(MEDALS[i], INK, 0.2))
    return img


def material_icons(count):
    """A 128 x 128 sheet of count cells of 16 x 16, eight to a row: cell k a
    disc of its own hue with a darker rim, on a clear sheet."""
    img = Image(128, 128)
    for k in range(count):
        x0, y0 = (k % 8) * 16, (k // 8) * 16
        hue = (k * 0.381966) % 1.0
        rgb = [int(255 * max(0.0, min(1.0, abs((hue * 6 + o) % 6 - 3) - 1))) for o in (0, 4, 2)]
        fill = argb(255, 60 + rgb[0] * 3 // 4, 60 + rgb[1] * 3 // 4, 60 + rgb[2] * 3 // 4)
        for y in range(16):
            for x in range(16):
                d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
                if d <= 6.5:
                    img.put(x0 + x, y0 + y, lerp(fill, INK, 0.5) if d > 5.0 else fill)
    return img


def backdrop_layer(waves, low):
    """A light, seamless 64 x 64 texture: soft waves between low and white."""
    img = Image(64, 64)
    for y in range(64):
        for x in range(64):
            t = (math.sin(2 * math.pi * waves * x / 64) * math.cos(2 * math.pi * waves * y / 64) + 1) / 2
            v = int(round(low + (255 - low) * t))
            img.put(x, y, argb(255, v, v, v))
    return img


def swatch_sheet():
    """Four 32 x 32 cells: frame, frame, lit frame, white swatch."""
    img = Image(128, 32)
    for cell, edge in ((0, GOLD_DARK), (1, GOLD_DARK), (2, GOLD)):
        x0 = cell * 32
        for i in range(2):
            img.rect(x0 + i, i, x0 + 32 - i, i + 1, edge)
            img.rect(x0 + i, 31 - i, x0 + 32 - i, 32 - i, edge)
            img.rect(x0 + i, i, x0 + i + 1, 32 - i, edge)
            img.rect(x0 + 31 - i, i, x0 + 32 - i, 32 - i, edge)
    img.rect(96 + 3, 3, 128 - 3, 29, WHITE)
    return img


def vn_material_icons():
    img = Image(128, 128)
    for i in range(41):
        x0, y0 = (i % 8) * 16, (i // 8) * 16
        c = argb(255, 60 + (i * 53) % 190, 60 + (i * 97) % 190, 60 + (i * 31) % 190)
        for y in range(16):
            for x in range(16):
                d = abs(x - 7.5) + abs(y - 7.5)
                if d <= 7:
                    img.put(x0 + x, y0 + y, INK if d > 5.5 else c)
    return img


def vn_tabard_buttons():
    img = Image(128, 64)

    def arrow(x0, y0, tip, facing, c):
        # A filled triangle 9 high with its tip at column tip, pointing left
        # (facing -1) or right (1).
        for d in range(-4, 5):
            for x in range(abs(d), 5):
                img.put(x0 + tip - facing * x, y0 + 10 + d, c)

    faces = [(-1, 2), (-1, 1), (1, 1), (1, 2), (0, 0)]  # direction, arrow count; 0 = zoom
    for n in range(10):
        x0, y0 = (n % 6) * 21, (n // 6) * 21
        pressed = n % 2 == 1
        img.rect(x0, y0, x0 + 21, y0 + 21, GOLD_DARK if pressed else GOLD)
        img.rect(x0 + 2, y0 + 2, x0 + 19, y0 + 19, SLATE if pressed else SLATE_LIGHT)
        facing, count = faces[n // 2]
        if facing == 0:
            ring_img = ring(11, 2, WHITE)
            for y in range(11):
                for x in range(11):
                    if ring_img.px[y * 11 + x]:
                        img.put(x0 + 4 + x, y0 + 4 + y, WHITE)
            img.rect(x0 + 14, y0 + 14, x0 + 18, y0 + 18, WHITE)
            continue
        for a in range(count):
            tip = 5 + a * 5 if facing < 0 else 15 - a * 5
            arrow(x0, y0, tip, facing, WHITE)
    return img


def mark_attack(img, x0, y0, c):
    # A blade: a diagonal stroke from lower left to upper right.
    for k in range(14):
        img.rect(x0 + 9 + k, y0 + 22 - k, x0 + 11 + k, y0 + 24 - k, c)


def mark_guard(img, x0, y0, c):
    # A shield: a block narrowing to a point.
    img.rect(x0 + 10, y0 + 8, x0 + 22, y0 + 18, c)
    for k in range(6):
        img.rect(x0 + 11 + k, y0 + 18 + k, x0 + 21 - k, y0 + 19 + k, c)


def mark_avoid(img, x0, y0, c):
    # Stay back: an open ring.
    for y in range(32):
        for x in range(32):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if 5 <= d <= 8:
                img.put(x0 + x, y0 + y, c)


def mark_heel(img, x0, y0, c):
    # Follow: an arrow pointing up.
    img.rect(x0 + 14, y0 + 12, x0 + 18, y0 + 25, c)
    for k in range(6):
        img.rect(x0 + 15 - k, y0 + 7 + k, x0 + 17 + k, y0 + 8 + k, c)


HERO_MARKS = (mark_attack, mark_guard, mark_avoid)
PET_MARKS = (mark_attack, mark_guard, mark_heel)


def commander_plate(img, x0, y0, fill, edge):
    img.rect(x0 + 2, y0 + 2, x0 + 30, y0 + 30, INK)
    img.rect(x0 + 3, y0 + 3, x0 + 29, y0 + 29, edge)
    img.rect(x0 + 5, y0 + 5, x0 + 27, y0 + 27, fill)


def commander_buttons(marks):
    """Six 32 x 32 cells in 128 x 64: for behaviour b, cell 2b off (a dark
    plate, grey mark) and cell 2b + 1 on (a bright plate, white mark)."""
    img = Image(128, 64)
    for c in range(6):
        x0, y0 = (c % 4) * 32, (c // 4) * 32
        on = c % 2 == 1
        commander_plate(img, x0, y0, SLATE_LIGHT if on else SLATE, GOLD if on else GOLD_DARK)
        marks[c // 2](img, x0, y0, WHITE if on else argb(255, 130, 130, 130))
    return img


def attack_buttons():
    """Four 32 x 32 cells in 128 x 32: idle, the agent has a target (red
    plate), disabled (grey) and carrying a bundle (a box in place of the blade)."""
    img = Image(128, 32)
    looks = ((SLATE, GOLD), (argb(235, 150, 40, 36), GOLD), (argb(200, 60, 60, 60),
             argb(255, 110, 110, 110)), (SLATE, GOLD))
    for c, (fill, edge) in enumerate(looks):
        x0 = c * 32
        commander_plate(img, x0, 0, fill, edge)
        mark = argb(255, 130, 130, 130) if c == 2 else WHITE
        if c == 3:
            img.rect(x0 + 10, 10, x0 + 22, 22, argb(255, 170, 120, 60))
            img.rect(x0 + 15, 10, x0 + 17, 22, INK)
        else:
            mark_attack(img, x0, 0, mark)
    return img


def hover_frame():
    """32 x 32: a bright two-pixel frame, clear inside."""
    img = Image(32, 32)
    edge = argb(255, 255, 236, 170)
    img.rect(1, 1, 31, 3, edge)
    img.rect(1, 29, 31, 31, edge)
    img.rect(1, 1, 3, 31, edge)
    img.rect(29, 1, 31, 31, edge)
    return img


def faction_icon(colour):
    """A 32 x 32 shield: an ink rim, a gold edge and the colour inside,
    narrowing towards its point at the bottom."""
    img = Image(32, 32)
    for y in range(3, 30):
        half = 13 if y < 18 else max(13 - (y - 18), 1)
        img.rect(16 - half, y, 16 + half, y + 1, INK)
        if half > 2:
            img.rect(16 - half + 1, y, 16 + half - 1, y + 1, GOLD)
        if half > 4 and 5 <= y < 27:
            img.rect(16 - half + 3, y, 16 + half - 3, y + 1, colour)
    return img


def attrib_buttons():
    """Eight 32 x 32 faces in 128 x 64: a round-cornered plate with a notch
    pointing down (decrease) or up (increase) at its edge."""
    img = Image(128, 64)
    fills = (SLATE, SLATE_LIGHT, GOLD_DARK, argb(200, 60, 60, 60))
    for row in range(2):
        for state in range(4):
            x0, y0 = state * 32, row * 32
            edge = GOLD if state < 3 else argb(255, 110, 110, 110)
            img.rect(x0 + 4, y0 + 5, x0 + 28, y0 + 27, INK)
            img.rect(x0 + 5, y0 + 6, x0 + 27, y0 + 26, edge)
            img.rect(x0 + 7, y0 + 8, x0 + 25, y0 + 24, fills[state])
            for k in range(4):
                # The notch: a small triangle under (decrease) or over (increase) the plate.
                y = y0 + 27 + k if row == 0 else y0 + 4 - k
                img.rect(x0 + 12 + k, y, x0 + 20 - k, y + 1, edge)
    return img


def start_menu_images():
    """The bar: four 128 x 27 cells (idle, hovered, pressed, pressed and
    hovered) stacked in a 128 x 128 texture; the menu border; 72 icon cells
    of 24 x 24, ten a row in 256 x 256, four states per picture, each picture
    in its own hue."""
    bar = Image(128, 128)
    states = [(SLATE, DARK), (SLATE_LIGHT, SLATE), (DARK, SLATE), (SLATE, SLATE_LIGHT)]
    for i, (top, bottom) in enumerate(states):
        cell = framed(128, 27, top, bottom)
        for y in range(27):
            for x in range(128):
                bar.put(x, i * 27 + y, cell.px[y * 128 + x])
    icons = Image(256, 256)
    for i in range(72):
        picture, state = i // 4, i % 4
        hue = [(200, 80, 60), (80, 160, 90), (70, 110, 200), (200, 170, 60), (150, 90, 190),
               (60, 170, 170)][picture % 6]
        shade = 0.6 + 0.4 * (picture % 3) / 2
        base = argb(255, *[int(c * shade) for c in hue])
        lit = lerp(base, WHITE, 0.35 if state & 1 else 0.0)
        x0, y0 = (i % 10) * 24, (i // 10) * 24
        cell = framed(24, 24, lit, lerp(lit, INK, 0.5 if state & 2 else 0.25))
        for y in range(24):
            for x in range(24):
                icons.put(x0 + x, y0 + y, cell.px[y * 24 + x])
    return [
        (143780, "start_menu_bar.tga", bar),
        (143778, "start_menu_border.tga", framed(128, 128, DARK, DARK)),
        (143781, "start_menu_icons.tga", icons),
        (134684, "cursor_hand_hover.tga", hand_cursor()),
        (9075, "cursor_drop_ok.tga", arrow_cursor()),
        (89820, "cursor_drag.tga", hand_cursor()),
    ]


def small_strip(fill):
    """A 16 x 16 bar strip: filled left of the edge at columns 5-6, empty right of it."""
    img = Image(16, 16)
    for y in range(16):
        img.rect(0, y, 5, y + 1, fill)
        img.rect(5, y, 7, y + 1, WHITE)
        img.rect(7, y, 16, y + 1, argb(255, 34, 38, 48))
    return img


def pips():
    """Two 10 x 16 arrow cells in a 32 x 16 image: pointing left, then right."""
    img = Image(32, 16)
    for y in range(16):
        reach = 8 - abs(y - 7.5)
        for x in range(10):
            if x >= 9 - reach and x <= 9:
                img.put(x, y, GOLD)
            if x <= reach:
                img.put(10 + x, y, GOLD)
    return img


def progress_strip(fill):
    """A 256 x 16 bar strip: the filled look left of the edge at columns
    180-185, the empty look right of it."""
    img = Image(256, 16)
    empty = argb(255, 34, 38, 48)
    for y in range(16):
        shade = 1.0 - abs(y - 7.5) / 16.0
        img.rect(0, y, 180, y + 1, lerp(INK, fill, shade))
        img.rect(180, y, 186, y + 1, argb(255, 250, 240, 210))
        img.rect(186, y, 256, y + 1, lerp(INK, empty, shade))
    return img




def card(w, h, index, count):
    """A card picture: a coloured field, a gold frame and index + 1 marks."""
    hue = [argb(255, 70 + (index * 53) % 150, 60 + (index * 97) % 140, 90 + (index * 31) % 130)]
    img = framed(w, h, hue[0], lerp(hue[0], INK, 0.6))
    mark = max(4, w // (2 * count + 2))
    for i in range(index + 1):
        x0 = w // 2 - (index + 1) * mark + 2 * i * mark
        img.rect(x0, h // 2 - mark // 2, x0 + mark, h // 2 + mark // 2, GOLD)
    return img


def state_markers():
    """Four 32 x 32 cells in 64 x 64 (row 0 at the top): 1 (upper right) the
    tick of a passed state, 2 (lower left) the state's dot; 0 and 3 unused."""
    img = Image(64, 64)
    for y in range(8, 24):
        for x in range(8, 24):
            if (x - 16) ** 2 + (y - 16) ** 2 <= 49:
                img.put(x, 32 + y, GOLD)
    for i in range(10):
        img.put(32 + 8 + i, 16 + i // 2, WHITE)
        img.put(32 + 18 + i, 21 - i, WHITE)
    return img


def download_icons():
    """Eight 32 x 32 cells in 128 x 64: one small piece picture per cell."""
    img = Image(128, 64)
    for c in range(8):
        x0, y0 = (c % 4) * 32, (c // 4) * 32
        img.rect(x0 + 6, y0 + 6, x0 + 26, y0 + 26, lerp(SLATE_LIGHT, GOLD, c / 7.0))
        img.rect(x0 + 12, y0 + 12, x0 + 20, y0 + 20, INK)
    return img


def icon_frames():
    """Five 56 x 56 cells in 256 x 128: frame, empty frame and three marks."""
    img = Image(256, 128)
    for c in range(5):
        x0, y0 = (c % 4) * 56, (c // 4) * 56
        edge = GOLD if c == 0 else SLATE_LIGHT if c == 1 else WHITE
        for i in range(56):
            for t in range(3 if c < 2 else 1):
                img.put(x0 + i, y0 + t, edge)
                img.put(x0 + i, y0 + 55 - t, edge)
                img.put(x0 + t, y0 + i, edge)
                img.put(x0 + 55 - t, y0 + i, edge)
        if c >= 2:
            img.rect(x0 + 44, y0 + 4, x0 + 52, y0 + 12, edge)
    return img


# The skill pictures of the local world's skill rows (tools/localworld
# gamerules.py names them by file name): skill n shows picture n (25 the
# fight's dart).
SKILL_PICTURES = [(330100 + n, "skill_%d.tga" % n) for n in range(1, 26)]
SKILL_HUES = [argb(255, 200, 60, 50), argb(255, 60, 150, 220), argb(255, 70, 170, 80),
              argb(255, 210, 170, 60), argb(255, 150, 80, 200), argb(255, 60, 180, 180),
              argb(255, 220, 120, 40), argb(255, 180, 180, 190)]


def skill_picture(n):
    """64 x 64: a hue's gradient with a lighter disc of n spokes."""
    hue = SKILL_HUES[(n - 1) % len(SKILL_HUES)]
    img = Image(64, 64)
    for y in range(64):
        img.rect(0, y, 64, y + 1, lerp(lerp(hue, WHITE, 0.25), lerp(hue, INK, 0.55), y / 63))
    for y in range(64):
        for x in range(64):
            dx, dy = x - 31.5, y - 31.5
            r = math.hypot(dx, dy)
            spoke = math.cos(n * math.atan2(dy, dx)) > 0.6
            if r < 20 and (r < 8 or spoke):
                img.put(x, y, lerp(hue, WHITE, 0.7 - r / 60))
    return img


def border_sheet():
    """256 x 256 cut into 56 x 56 cells (4 a row): cell i has a frame 3
    texels wide in the colour of its kind, clear inside; elite cells (odd)
    add a gold inner line."""
    kinds = [argb(255, 223, 177, 62), argb(255, 233, 61, 181), argb(255, 168, 212, 56),
             argb(255, 78, 156, 73), argb(255, 195, 193, 187), argb(255, 190, 159, 73)]
    img = Image(256, 256)
    for cell in range(12):
        x0, y0 = (cell % 4) * 56, (cell // 4) * 56
        c = kinds[(cell // 2) % len(kinds)]
        for i, col in ((0, INK), (1, c), (2, c)):
            img.rect(x0 + i, y0 + i, x0 + 56 - i, y0 + i + 1, col)
            img.rect(x0 + i, y0 + 55 - i, x0 + 56 - i, y0 + 56 - i, col)
            img.rect(x0 + i, y0 + i, x0 + i + 1, y0 + 56 - i, col)
            img.rect(x0 + 55 - i, y0 + i, x0 + 56 - i, y0 + 56 - i, col)
        if cell % 2:
            img.rect(x0 + 3, y0 + 3, x0 + 53, y0 + 4, GOLD)
            img.rect(x0 + 3, y0 + 52, x0 + 53, y0 + 53, GOLD)
            img.rect(x0 + 3, y0 + 3, x0 + 4, y0 + 53, GOLD)
            img.rect(x0 + 52, y0 + 3, x0 + 53, y0 + 53, GOLD)
    return img


def capture_flash():
    """128 x 128 soft white light fading out from the centre (the flash adds it)."""
    img = Image(128, 128)
    for y in range(128):
        for x in range(128):
            v = max(0.0, 1 - math.hypot(x - 63.5, y - 63.5) / 64)
            b = int(255 * v * v)
            img.put(x, y, argb(255, b, b, int(b * 0.8)))
    return img


# A 3 x 5 pixel font of the key labels' characters, rows from the top.
KEY_GLYPHS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "F": ["111", "100", "110", "100", "100"],
}


def key_label_text(cell):
    """The key a label cell names: cells 0-8 the keys 1-9, 9 the key 0, 10-21 F1-F12."""
    if cell < 9:
        return str(cell + 1)
    if cell == 9:
        return "0"
    return "F%d" % (cell - 9) if cell < 22 else ""


def draw_key_text(img, text, x0, y0, width, height, colour):
    """Draws the text centred in the box, twice the font's size where it fits."""
    scale = 2 if len(text) * 4 * 2 - 2 <= width and 10 <= height else 1
    w = (len(text) * 4 - 1) * scale
    x = x0 + (width - w) // 2
    y = y0 + (height - 5 * scale) // 2
    for ch in text:
        for row, bits in enumerate(KEY_GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    img.rect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                             y + (row + 1) * scale, colour)
        x += 4 * scale


def key_sheet(cells):
    """A sheet of 24 x 24 label cells, 5 a row on 128 x 128, each a small dark
    plate with the key it names in light text."""
    img = Image(128, 128)
    for c in range(cells):
        x0, y0 = (c % 5) * 24 + 1, (c // 5) * 24 + 1
        img.rect(x0 + 4, y0 + 4, x0 + 20, y0 + 20, argb(200, 16, 20, 28))
        img.rect(x0 + 5, y0 + 5, x0 + 19, y0 + 6, GOLD)
        text = key_label_text(c)
        if text:
            draw_key_text(img, text, x0 + 5, y0 + 7, 14, 12, argb(255, 236, 228, 200))
    return img


def skill_images():
    out = [(f, name, skill_picture(n + 1)) for n, (f, name) in enumerate(SKILL_PICTURES)]
    return out + [
        # The skill picture's border sheet and the picture of no skill.
        (265556, "skill_borders.tga", border_sheet()),
        (265559, "skill_none.tga", gradient(64, 64, SLATE_LIGHT, INK)),
        # The capture flash; the skill bar's four backdrops; the weapon
        # bar's buttons (back and face halves) and its key labels.
        (85012, "skill_capture.tga", capture_flash()),
        (143021, "skillbar_locked_h.tga", framed(128, 128, SLATE, INK)),
        (143022, "skillbar_locked_v.tga", framed(128, 128, SLATE, INK)),
        (143023, "skillbar_unlocked_h.tga", framed(128, 128, SLATE_LIGHT, SLATE)),
        (143024, "skillbar_unlocked_v.tga", framed(128, 128, SLATE_LIGHT, SLATE)),
        (144758, "weapon_button.tga", weapon_button()),
        (143032, "weapon_keys.tga", key_sheet(25)),
        # The skill stat icons: eleven 16 x 16 cells on 128 x 32.
        (9131, "skill_stats.tga", stat_icons()),
        # The skill picture's effects (the disabled and casting marks are
        # cells of the small check button's sheet): a corner mark, the
        # highlight, the ready mark, the drop highlight, and the 16-frame
        # active pulse and adrenaline fill.
        (265557, "skill_corner.tga", overlay_ring(64, argb(200, 230, 200, 90), 3)),
        (144753, "skill_highlight.tga", overlay_ring(64, argb(255, 255, 255, 255), 2)),
        (143776, "skill_ready.tga", overlay_ring(64, argb(255, 120, 230, 120), 2)),
        (265562, "skill_drop.tga", overlay(64, 64, argb(90, 140, 200, 255))),
        (143774, "skill_pulse.tga", frames16(lambda t: argb(int(60 + 120 * t), 255, 240, 160))),
        (143772, "skill_fill.tga", frames16(lambda t: argb(150, 200, int(40 + 60 * t), 40))),
        # The requirement icons: kind and target sheets of 32 x 32 cells, the
        # weapon strips (21 x 64 cells) and the unmet cover.
        (164476, "skill_req_kind.tga", cell_sheet(128, 64, 32, 32, 6, argb(255, 200, 170, 60))),
        (164477, "skill_req_target.tga", cell_sheet(128, 64, 32, 32, 6, argb(255, 200, 70, 60))),
        (158160, "skill_req_weapon.tga", cell_sheet(128, 128, 21, 64, 9, argb(255, 150, 150, 170))),
        (158162, "skill_req_cover.tga", overlay(64, 64, argb(110, 200, 30, 30))),
        # Drop-menu art shared by the skill list's and the tournament window's
        # menus: button backs (24 x 24 cells on 64 x 64), the hover frame, and
        # the tournament display-mode icons (four 24 x 24 cells on 128 x 32).
        (293022, "dropmenu_backs.tga", cell_sheet(64, 64, 24, 24, 3, argb(255, 70, 80, 100))),
        (152636, "dropmenu_hover.tga", overlay_ring(32, argb(255, 255, 234, 184), 2)),
        (293024, "atn_mode_icons.tga", cell_sheet(128, 32, 24, 24, 4, argb(255, 220, 200, 120))),
        # The effect monitor's counter icon and its two morale icons (a
        # 56 x 56 cell on 64 x 64): green for a bonus, red for a penalty.
        (193167, "effect_counter.tga", framed(64, 64, SLATE_LIGHT, SLATE)),
        (32745, "morale_up.tga", gradient(64, 64, argb(255, 90, 200, 90), argb(255, 30, 90, 30))),
        (32746, "morale_down.tga", gradient(64, 64, argb(255, 220, 80, 70), argb(255, 100, 30, 30))),
        # The party formation controls: the difficulty mode toggles (six
        # 22 x 22 cells on 128 x 64) and the invite and row-menu face cells
        # (21 cells of 22 x 22 on 256 x 64).
        (293027, "party_mode_toggles.tga", cell_sheet(128, 64, 22, 22, 6, argb(255, 200, 150, 70))),
        (301079, "party_invite_cells.tga", cell_sheet(256, 64, 22, 22, 21, argb(255, 90, 160, 200))),
        # The pet rows' commander button: unchecked and checked faces (20 x 20
        # cells on 64 x 32).
        (229442, "party_commander.tga", cell_sheet(64, 32, 20, 20, 2, argb(255, 170, 140, 90))),
        # The player rows' assist button: plain, mirrored, marked and marked
        # mirrored faces (32 x 16 cells on 64 x 32).
        (93156, "party_assist.tga", cell_sheet(64, 32, 32, 16, 4, argb(255, 210, 120, 60))),
    ]


def cell_sheet(width, height, cw, ch, cells, colour):
    """Cells laid out by rows from the top left, cell k a plate of the colour
    whose alpha steps down with k, on a clear sheet."""
    img = Image(width, height)
    per_row = width // cw
    for k in range(cells):
        x0, y0 = (k % per_row) * cw, (k // per_row) * ch
        a = max(80, ((colour >> 24) & 0xFF) - 16 * k)
        img.rect(x0 + 2, y0 + 2, x0 + cw - 2, y0 + ch - 2, (a << 24) | (colour & 0xFFFFFF))
    return img


def overlay_ring(size, colour, width):
    """A clear square with a frame of the colour `width` texels wide."""
    img = Image(size, size)
    for i in range(width):
        img.rect(i, i, size - i, i + 1, colour)
        img.rect(i, size - 1 - i, size - i, size - i, colour)
        img.rect(i, i, i + 1, size - i, colour)
        img.rect(size - 1 - i, i, size - i, size - i, colour)
    return img


def frames16(colour):
    """256 x 256 of sixteen 64 x 64 animation cells, cell k filled with colour(k / 15)."""
    img = Image(256, 256)
    for k in range(16):
        x0, y0 = (k % 4) * 64, (k // 4) * 64
        img.rect(x0, y0, x0 + 64, y0 + 64, colour(k / 15))
    return img


def stat_icons():
    """128 x 32: eleven 16 x 16 cells (8 a row), each a small coloured gem."""
    colours = [argb(255, 90, 140, 230), argb(255, 60, 110, 220), argb(255, 230, 200, 90),
               argb(255, 200, 200, 210), argb(255, 220, 90, 60), argb(255, 160, 90, 200),
               argb(255, 200, 200, 200), argb(255, 200, 60, 60), argb(255, 120, 120, 120),
               argb(255, 90, 190, 120), argb(255, 240, 160, 40)]
    img = Image(128, 32)
    for i, c in enumerate(colours):
        x0, y0 = (i % 8) * 16, (i // 8) * 16
        for y in range(16):
            for x in range(16):
                if abs(x - 7.5) + abs(y - 7.5) < 6.5:
                    img.put(x0 + x, y0 + y, lerp(c, WHITE, max(0.0, 0.4 - y / 30)))
    return img


def weapon_button():
    """128 x 64: the button's back (left half) and its framed face (right half)."""
    img = Image(128, 64)
    back = framed(64, 64, SLATE_LIGHT, INK)
    face = framed(64, 64, argb(0, 0, 0, 0), argb(0, 0, 0, 0))
    for y in range(64):
        for x in range(64):
            img.put(x, y, back.px[y * 64 + x])
            img.put(64 + x, y, face.px[y * 64 + x])
    return img


def creation_images():
    chapters = [164429, 164431, 205456]
    professions = [164455, 164451, 164447, 164449, 164445, 164443, 164441, 164453, 205464, 205462]
    out = []
    for i, f in enumerate(chapters):
        out.append((f, "create_chapter%d.tga" % (i + 1), card(128, 128, i, 3)))
    for i, f in enumerate(professions):
        out.append((f, "create_profession%d.tga" % (i + 1), card(128, 128, i, 10)))
    out += [
        (164467, "create_sex0.tga", card(128, 128, 0, 2)),
        (164465, "create_sex1.tga", card(128, 128, 1, 2)),
        (164471, "create_kind_rp.tga", card(128, 128, 0, 2)),
        (164473, "create_kind_pvp.tga", card(128, 128, 1, 2)),
        (164424, "create_tab_highlight.tga", gradient(64, 64, GOLD, GOLD_DARK)),
        (144533, "create_state_markers.tga", state_markers()),
        (175120, "create_camera_help.tga", card(128, 128, 2, 3)),
        (164435, "create_portrait_frame.tga", framed(64, 64, argb(0, 0, 0, 0), argb(0, 0, 0, 0))),
        (164439, "create_label_plate.tga", gradient(256, 64, SLATE_LIGHT, DARK)),
        (164459, "create_slider_track.tga", gradient(64, 32, GOLD_DARK, INK)),
        (164461, "create_strip.tga", gradient(256, 32, SLATE_LIGHT, argb(0, 0, 0, 0))),
        (164463, "create_slider_marker.tga", framed(32, 32, GOLD, GOLD_DARK)),
        (122641, "create_download_icons.tga", download_icons()),
        (205458, "create_faction0.tga", card(256, 128, 0, 3)),
        (164433, "create_faction1.tga", card(256, 128, 1, 3)),
        (205460, "create_faction2.tga", card(256, 128, 2, 3)),
        (104946, "icon_frames.tga", icon_frames()),
        (122685, "icon_empty.tga", framed(64, 64, DARK, DARK)),
    ]
    return out


def music_status():
    """128 x 128: four 64 x 64 cells, two a row: a musical note in gold
    (playing), grey (found, not loaded), an empty cell, and slate (loaded)."""
    img = Image(128, 128)
    for cell, colour in ((0, GOLD), (1, GREY_TOP), (3, SLATE_LIGHT)):
        x0, y0 = (cell % 2) * 64, (cell // 2) * 64
        for y in range(64):
            for x in range(64):
                head = math.hypot((x + 0.5 - 24) / 1.3, y + 0.5 - 46) <= 9
                stem = 32 <= x < 36 and 12 <= y < 46
                flag = 36 <= x < 46 and 12 <= y < 18 + (x - 36) // 2
                if head or stem or flag:
                    img.put(x0 + x, y0 + y, colour)
    return img


def reconnect_icons():
    """256 x 64: three 64 x 64 icon cells (a warning sign, the reconnect ring
    with its arrow head, a plain ring); the fourth cell stays empty."""
    img = Image(256, 64)
    for cell, colour in enumerate((GOLD, SLATE_LIGHT, GOLD_DARK)):
        for y in range(64):
            for x in range(64):
                dx, dy = x + 0.5 - 32, y + 0.5 - 32
                r = math.hypot(dx, dy)
                if cell == 0:
                    inside = y >= 8 and y < 56 and abs(dx) <= (y - 8) * 0.55
                elif cell == 1:
                    # A ring open at the upper right, ended by an arrow head.
                    angle = math.atan2(-dy, dx)
                    inside = 18 <= r <= 26 and not (0.2 < angle < 1.2)
                    inside = inside or (abs(x - 54) + abs(y - 20) <= 8 and y >= 14)
                else:
                    inside = 18 <= r <= 26
                if inside:
                    img.put(cell * 64 + x, y, colour)
    return img


def bullets():
    """32 x 16: two 13 x 13 bullet cells side by side (off, on)."""
    img = Image(32, 16)
    for i, c in enumerate((SLATE_LIGHT, GOLD)):
        b = bullet(13)
        for y in range(13):
            for x in range(13):
                p = b.px[y * 13 + x]
                if p:
                    img.put(i * 16 + x, y, c if p == GOLD else p)
    return img


def small_buttons():
    """64 x 32: three 32 x 16 cells (normal, hovered, pressed), two in the
    top row and one below."""
    img = Image(64, 32)
    looks = ((BLUE_TOP, BLUE_BOTTOM), (SLATE_LIGHT, BLUE_TOP), (BLUE_BOTTOM, BLUE_TOP))
    for i, (top, bottom) in enumerate(looks):
        cell = framed(32, 16, top, bottom)
        x0, y0 = (i % 2) * 32, (i // 2) * 16
        for y in range(16):
            for x in range(32):
                img.put(x0 + x, y0 + y, cell.px[y * 32 + x])
    return img


def window_buttons():
    """128 x 32: six 21 x 21 cells in a row, each button normal then
    pressed: close, restore, minimise."""
    img = Image(128, 32)
    for i in range(6):
        x0, down = i * 21, i % 2 == 1
        back = SLATE_LIGHT if down else SLATE
        img.rect(x0, 0, x0 + 20, 20, INK)
        img.rect(x0 + 1, 1, x0 + 19, 19, back)
        kind = i // 2
        if kind == 0:
            for k in range(10):
                img.rect(x0 + 5 + k, 5 + k, x0 + 6 + k, 6 + k, WHITE)
                img.rect(x0 + 14 - k, 5 + k, x0 + 15 - k, 6 + k, WHITE)
        elif kind == 1:
            img.rect(x0 + 5, 5, x0 + 15, 15, WHITE)
            img.rect(x0 + 7, 7, x0 + 13, 13, back)
        else:
            img.rect(x0 + 5, 13, x0 + 15, 15, WHITE)
    return img


# ---- Tones ---------------------------------------------------------------------

# file id -> (output name, [(frequency Hz, milliseconds)])
TONES = [
    (175328, "tone_click.mp3", [(1320, 40)]),
    (175324, "tone_highlight.mp3", [(880, 60)]),
    (175330, "tone_choose.mp3", [(660, 70), (990, 90)]),
    # The pregame frame's sound and its music (a slow rising phrase).
    (96693, "pregame_sound.mp3", [(440, 120), (660, 160)]),
    (134812, "pregame_music.mp3", [(262, 600), (330, 600), (392, 600), (523, 1200)]),
    # A character card flipping up.
    (175326, "tone_flip.mp3", [(520, 50), (780, 50)]),
    # Character creation: the body-scale slider and a key typed into the name.
    (175332, "tone_scale.mp3", [(520, 50)]),
    (175334, "tone_type.mp3", [(1760, 20)]),
]
TONE_RATE = 22050


def tone_wav(path, notes):
    frames = bytearray()
    for freq, ms in notes:
        n = TONE_RATE * ms // 1000
        for i in range(n):
            # A short linear fade at both ends keeps the tone free of clicks.
            env = min(1.0, i / 200.0, (n - 1 - i) / 200.0)
            v = int(12000 * env * math.sin(2 * math.pi * freq * i / TONE_RATE))
            frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TONE_RATE)
        w.writeframes(bytes(frames))


def tone_mp3(out, notes):
    lame = shutil.which("lame")
    if not lame:
        sys.exit("uicontent: lame is not installed (scripts/setup installs it)")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "tone.wav")
        tone_wav(wav, notes)
        subprocess.run([lame, "--quiet", "-m", "m", "-b", "64", "--resample", "22.05", wav, out],
                       check=True)

# ---- The compass -------------------------------------------------------------

def disc(img, cx, cy, r, colour):
    for y in range(img.h):
        for x in range(img.w):
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img.put(x, y, colour)


def compass_dots():
    """64 x 64: the plain dot (left half) and the second dot, a ring (right
    half), white, in the upper 31 rows; the compass tints them."""
    img = Image(64, 64)
    disc(img, 16, 15.5, 12, WHITE)
    disc(img, 48, 15.5, 12, WHITE)
    disc(img, 48, 15.5, 7, 0)
    return img


def compass_quest():
    """128 x 64: an orange star inside the range (left half) and an arrow
    pointing right for the rim (right half)."""
    img = Image(128, 64)
    orange = argb(255, 255, 160, 40)
    for y in range(64):
        for x in range(64):
            dx, dy = x + 0.5 - 32, y + 0.5 - 32
            if abs(dx) + abs(dy) <= 26 or (abs(dx) <= 6 and abs(dy) <= 30) or (
                    abs(dy) <= 6 and abs(dx) <= 30):
                img.put(x, y, orange)
            if dx >= -24 and abs(dy) <= (24 - dx) * 0.6 and dx <= 24:
                img.put(64 + x, y, orange)
    return img


def compass_flags():
    """128 x 64: the four slots' flags (party gold, heroes red, green, blue)
    and below them the same standing on a marker (a white foot)."""
    img = Image(128, 64)
    colours = [GOLD, argb(255, 220, 60, 50), argb(255, 60, 190, 80), argb(255, 70, 120, 230)]
    for row in range(2):
        for i, c in enumerate(colours):
            x0, y0 = i * 32, row * 32
            img.rect(x0 + 8, y0 + 4, x0 + 10, y0 + 28, INK)
            img.rect(x0 + 10, y0 + 5, x0 + 26, y0 + 15, c)
            if row:
                img.rect(x0 + 4, y0 + 27, x0 + 16, y0 + 30, WHITE)
    return img


def compass_fill():
    """32 x 32: a dark slate check for what the map shows no picture of."""
    img = Image(32, 32)
    for y in range(32):
        for x in range(32):
            dark = ((x // 8) + (y // 8)) % 2
            img.put(x, y, argb(255, 30, 38, 50) if dark else argb(255, 40, 50, 64))
    return img


def compass_buttons():
    """256 x 512: the hero flag buttons' 4 x 8 cells of 64 x 64, each button
    a 28 x 52 plate in the middle of its cell (the buttons stand 32 units
    apart on the ring, so their cells overlap by half): rows of the four
    slots' buttons plain, hovered, placed, placed and hovered, armed and
    unavailable, then the clear-all button plain, hovered and with nothing to
    clear."""
    img = Image(256, 512)
    slots = [GOLD, argb(255, 220, 60, 50), argb(255, 60, 190, 80), argb(255, 70, 120, 230)]
    grey = argb(255, 90, 90, 90)
    for cell in range(27):
        x0, y0 = (cell % 4) * 64, (cell // 4) * 64
        row, slot = cell // 4, cell % 4
        if row == 6:
            face = [argb(255, 200, 200, 200), WHITE, grey][slot]
        else:
            face = grey if row == 5 else slots[slot]
        img.rect(x0 + 18, y0 + 6, x0 + 46, y0 + 58, INK)
        img.rect(x0 + 20, y0 + 8, x0 + 44, y0 + 56, face)
        if row in (1, 3) or (row == 6 and slot == 1):
            img.rect(x0 + 20, y0 + 8, x0 + 44, y0 + 12, WHITE)  # the hover edge
        if row in (2, 3):
            img.rect(x0 + 28, y0 + 20, x0 + 36, y0 + 44, WHITE)  # a flag stands
        if row == 4:
            img.rect(x0 + 20, y0 + 52, x0 + 44, y0 + 56, WHITE)  # armed
    return img


def compass_face_bezel():
    """The fixed face over the disc: a dark rim with a gold edge around a
    clear middle, clear outside the circle."""
    img = Image(128, 128)
    c = 63.5
    for y in range(128):
        for x in range(128):
            d = math.hypot(x - c, y - c)
            if 58 <= d <= 63:
                img.put(x, y, GOLD if d >= 61 else argb(255, 40, 36, 30))
    return img


def compass_face_rose():
    """The face that turns with the view: tick marks inside the rim every
    45 degrees and a red north mark at the top, clear elsewhere."""
    img = Image(128, 128)
    c = 63.5
    for y in range(128):
        for x in range(128):
            d = math.hypot(x - c, y - c)
            if not 50 <= d <= 57:
                continue
            a = math.degrees(math.atan2(x - c, c - y)) % 360
            near = min(a % 45, 45 - a % 45)
            if a < 6 or a > 354:
                img.put(x, y, argb(255, 210, 40, 40))
            elif near < 2:
                img.put(x, y, argb(220, 230, 220, 200))
    return img


def compass_face_light():
    """The face's light: drawn over the disc as twice the picture times this
    one, so mid-grey (128) leaves the map as it is; a little brighter towards
    the top left, opaque everywhere."""
    img = Image(128, 128)
    for y in range(128):
        for x in range(128):
            v = 128 + max(0, int(24 - math.hypot(x - 40, y - 40) / 2))
            img.put(x, y, argb(255, v, v, v))
    return img


def compass_button_ring():
    """The band behind the hero flag buttons: a translucent dark half ring
    in the upper half, clear elsewhere."""
    img = Image(128, 128)
    c = 63.5
    for y in range(64):
        for x in range(128):
            if 40 <= math.hypot(x - c, y - c) <= 63:
                img.put(x, y, argb(160, 24, 28, 36))
    return img


def compass_images():
    return [
        (256681, "compass_buttons.tga", compass_buttons()),
        (50465, "compass_dots.tga", compass_dots()),
        (50466, "compass_target_ring.tga", ring(64, 5, WHITE)),
        (111829, "compass_quest.tga", compass_quest()),
        (50468, "compass_ping_dot.tga", ring(32, 16, WHITE)),
        (49225, "compass_ping_ring.tga", ring(128, 6, WHITE)),
        (256682, "compass_flags.tga", compass_flags()),
        (9153, "compass_fill.tga", compass_fill()),
        (143016, "compass_face_bezel.tga", compass_face_bezel()),
        (143015, "compass_face_rose.tga", compass_face_rose()),
        (143017, "compass_face_light.tga", compass_face_light()),
        (256680, "compass_button_ring.tga", compass_button_ring()),
    ]


# ---- The observer's score boxes -----------------------------------------------

def score_icons():
    """512 x 128: 18 icons of 52 x 52, nine a row from the top left, light
    grey shapes on clear ground for the boxes to tint: a disc, a square and a
    diamond in turn, with the cell's number of bars under them."""
    img = Image(512, 128)
    light = argb(255, 220, 220, 220)
    for cell in range(18):
        x0, y0 = (cell % 9) * 52, (cell // 9) * 52
        for y in range(6, 40):
            for x in range(6, 46):
                dx, dy = x + 0.5 - 26, y + 0.5 - 23
                shape = cell % 3
                if (shape == 0 and math.hypot(dx, dy) <= 16) or (
                        shape == 1 and abs(dx) <= 14 and abs(dy) <= 14) or (
                        shape == 2 and abs(dx) + abs(dy) <= 17):
                    img.put(x0 + x, y0 + y, light)
        for bar in range(cell % 6 + 1):
            img.rect(x0 + 6 + bar * 7, y0 + 43, x0 + 11 + bar * 7, y0 + 48, light)
    return img


def observe_buttons():
    """128 x 64: six cells of 32 x 32, four a row from the top left. Cells 0-3
    are the team buttons' frames (normal grey, selected gold, pressed dark,
    under the mouse light), clear inside so the team colour shows; cells 4
    and 5 the pop-out button (an arrow to the upper right on a dark face,
    normal and pressed)."""
    img = Image(128, 64)
    frames = [argb(255, 150, 150, 150), argb(255, 255, 214, 90), argb(255, 90, 90, 90),
              argb(255, 230, 230, 230)]
    for cell in range(6):
        x0, y0 = (cell % 4) * 32, (cell // 4) * 32
        if cell < 4:
            for i in range(2):
                img.rect(x0 + i, y0 + i, x0 + 32 - i, y0 + i + 1, frames[cell])
                img.rect(x0 + i, y0 + 31 - i, x0 + 32 - i, y0 + 32 - i, frames[cell])
                img.rect(x0 + i, y0 + i, x0 + i + 1, y0 + 32 - i, frames[cell])
                img.rect(x0 + 31 - i, y0 + i, x0 + 32 - i, y0 + 32 - i, frames[cell])
            continue
        face = argb(255, 60, 60, 60) if cell == 4 else argb(255, 35, 35, 35)
        arrow = argb(255, 230, 230, 230) if cell == 4 else argb(255, 170, 170, 170)
        img.rect(x0 + 2, y0 + 2, x0 + 30, y0 + 30, face)
        for k in range(8, 24):
            img.rect(x0 + k, y0 + 31 - k - 1, x0 + k + 2, y0 + 31 - k + 1, arrow)
        img.rect(x0 + 14, y0 + 7, x0 + 25, y0 + 10, arrow)
        img.rect(x0 + 22, y0 + 7, x0 + 25, y0 + 18, arrow)
    return img


def emblem_frames():
    """256 x 64: the emblem swatches' three 64 x 64 frame cells from the left:
    0 a light rim, 1 the gold selection ring inside it, 2 the dark backing."""
    img = Image(256, 64)
    rim, gold, back = argb(255, 200, 200, 200), argb(255, 255, 214, 90), argb(255, 30, 30, 40)
    for i in range(2):
        img.rect(i, i, 64 - i, i + 1, rim)
        img.rect(i, 63 - i, 64 - i, 64 - i, rim)
        img.rect(i, i, i + 1, 64 - i, rim)
        img.rect(63 - i, i, 64 - i, 64 - i, rim)
    for i in range(2, 5):
        img.rect(64 + i, i, 128 - i, i + 1, gold)
        img.rect(64 + i, 63 - i, 128 - i, 64 - i, gold)
        img.rect(64 + i, i, 64 + i + 1, 64 - i, gold)
        img.rect(127 - i, i, 128 - i, 64 - i, gold)
    img.rect(128, 0, 192, 64, back)
    return img


def emblem_picture(n):
    """128 x 128, clear ground with one white shape for the swatches and the
    capes to tint: n % 4 picks a disc, a square, a diamond or a cross, n // 4
    its size. Written as DXT5 with its mip levels, the format the cape's
    painter blends into the cape texture."""
    img = Image(128, 128)
    white = argb(255, 255, 255, 255)
    r = 40 if n < 4 else 28
    for y in range(128):
        for x in range(128):
            dx, dy = x + 0.5 - 64, y + 0.5 - 64
            shape = n % 4
            if (shape == 0 and math.hypot(dx, dy) <= r) or (
                    shape == 1 and abs(dx) <= r * 0.8 and abs(dy) <= r * 0.8) or (
                    shape == 2 and abs(dx) + abs(dy) <= r) or (
                    shape == 3 and min(abs(dx), abs(dy)) <= r * 0.3 and max(abs(dx), abs(dy)) <= r):
                img.put(x, y, white)
    return img


def observer_images():
    return [
        (332780, "score_icons.tga", score_icons()),
        (158269, "observe_buttons.tga", observe_buttons()),
        (61201, "emblem_frames.tga", emblem_frames()),
    ] + [(0x3700 + n, "emblem_%d.dds" % n, emblem_picture(n)) for n in range(8)]


# ---- Main ----------------------------------------------------------------------

PROFILES = [
    (96337, "forms.ini", FORMS),
    (175192, "sound_categories.ini", CATEGORIES),
    (175191, "sound_environments.ini", ENVIRONMENTS),
]


def outputs():
    names = [name for _, name, _ in PROFILES]
    names += [name for _, name, _ in images()]
    names += [name for _, name, _ in TONES]
    return names


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print(";".join(outputs()))
        return 0
    if len(argv) != 2:
        sys.exit(__doc__)
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for _, name, sections in PROFILES:
        with open(os.path.join(out, name), "wb") as f:
            f.write(profile_text(sections))
    for _, name, img in images():
        with open(os.path.join(out, name), "wb") as f:
            f.write(img.dds() if name.endswith(".dds") else img.tga())
    for _, name, notes in TONES:
        tone_mp3(os.path.join(out, name), notes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
