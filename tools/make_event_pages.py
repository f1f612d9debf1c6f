#!/usr/bin/env python3
"""Writes the calendar's event pages in the garage's look, and their texts.

content/resources/Events/SpecialEvents.json: the cards page (the day's or the weekend's race and
the pro week), the weekend page and the pro page, on a canvas of their own over the garage's.
They sit over the showroom as the career pages do: a heading under the game's name, glass panels
and tiles, the way back at the bottom left, the car visible. The "Ev." block of keys is written
into each content/locale table. Laid out on the 1920x1080 reference canvas. Idempotent.

The calendar itself (which races, which days) is the race catalogue's: tools/make_races.py.
Python 3 standard library only. Run from anywhere: python3 tools/make_event_pages.py
"""
import json
import os

from garage_ui import (ACCENT, GLASS, MUTED, TEXT, TILE_COLORS, F_BODY, F_LABEL, F_VALUE, button, call,
                       heading, image, obj, panel, rect, text, top_left)
from make_races import DAYS, EVENT_RACES, PRO_SETS, TIERS

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
EVENTS = os.path.join(ROOT, "content", "resources", "Events")
LOCALE = os.path.join(ROOT, "content", "locale")

LANGS = ["en", "de", "fr", "es", "ru", "ja", "ko", "zh-CHS", "zh-CHT", "th"]
# key: en, de, fr, es, ru, ja, ko, zh-CHS, zh-CHT, th
TEXTS = {
    "Ev.Title": ("Events", "Events", "Événements", "Eventos", "События", "イベント", "이벤트", "赛事", "賽事", "อีเวนต์"),
    "Ev.Special": ("Special event", "Sonder-Event", "Événement spécial", "Evento especial", "Особое событие",
                   "スペシャルイベント", "스페셜 이벤트", "特别赛事", "特別賽事", "อีเวนต์พิเศษ"),
    "Ev.Weekend": ("Weekend event", "Wochenend-Event", "Événement du week-end", "Evento de fin de semana",
                   "Событие выходных", "週末イベント", "주말 이벤트", "周末赛事", "週末賽事", "อีเวนต์สุดสัปดาห์"),
    "Ev.ComingSoon": ("Coming soon", "Demnächst", "Bientôt", "Próximamente", "Скоро", "近日公開", "곧 공개", "即将推出",
                      "即將推出", "เร็ว ๆ นี้"),
    "Ev.Done": ("All won - new races tomorrow", "Alles gewonnen - morgen neue Rennen",
                "Tout gagné - nouvelles courses demain", "Todo ganado - nuevas carreras mañana",
                "Всё выиграно - завтра новые гонки", "すべてクリア - 明日は新しいレース", "모두 우승 - 내일 새 레이스",
                "全部获胜 - 明天有新比赛", "全部獲勝 - 明天有新比賽", "ชนะทั้งหมดแล้ว - พรุ่งนี้มีการแข่งใหม่"),
    "Ev.LeftToday": ("Next race in", "Nächstes Rennen in", "Prochaine course dans", "Próxima carrera en",
                     "Следующая гонка через", "次のレースまで", "다음 레이스까지", "距下一场比赛", "距下一場比賽",
                     "การแข่งถัดไปใน"),
    "Ev.Pro": ("Pro week", "Profi-Woche", "Semaine pro", "Semana pro", "Про-неделя", "プロウィーク", "프로 위크", "职业周",
               "職業週", "สัปดาห์โปร"),
    "Ev.ProOpen": ("Pro week races", "Rennen der Profi-Woche", "Courses de la semaine pro", "Carreras de la semana pro",
                   "Гонки про-недели", "プロウィークのレース", "프로 위크 레이스", "职业周比赛", "職業週比賽",
                   "การแข่งสัปดาห์โปร"),
    "Ev.ProOff": ("No pro week now - the next one starts on Monday",
                  "Gerade keine Profi-Woche - die nächste beginnt am Montag",
                  "Pas de semaine pro - la prochaine commence lundi", "No hay semana pro - la próxima empieza el lunes",
                  "Сейчас нет про-недели - следующая начнётся в понедельник", "現在プロウィークはありません - 次回は月曜日から",
                  "지금은 프로 위크가 없습니다 - 다음은 월요일에 시작", "现在没有职业周 - 下一轮周一开始",
                  "現在沒有職業週 - 下一輪週一開始", "ตอนนี้ไม่มีสัปดาห์โปร - ครั้งถัดไปเริ่มวันจันทร์"),
    "Ev.WeekEnds": ("Week ends in", "Woche endet in", "Fin de la semaine dans", "La semana termina en",
                    "Неделя закончится через", "週の終わりまで", "주 종료까지", "本周剩余", "本週剩餘", "สัปดาห์จะจบใน"),
    "Ev.Back": ("Back", "Zurück", "Retour", "Atrás", "Назад", "戻る", "뒤로", "返回", "返回", "กลับ"),
    "Ev.Close": ("Close", "Schließen", "Fermer", "Cerrar", "Закрыть", "閉じる", "닫기", "关闭", "關閉", "ปิด"),
    "Ev.Locked": ("Locked", "Gesperrt", "Verrouillé", "Bloqueado", "Закрыто", "ロック中", "잠김", "未解锁", "未解鎖",
                  "ล็อกอยู่"),
    "Ev.ProLockHint": ("Win all three tiers of the day before", "Gewinne alle drei Stufen des Vortags",
                       "Gagnez les trois niveaux de la veille", "Gana los tres niveles del día anterior",
                       "Выиграйте все три уровня предыдущего дня", "前日の3段階すべてをクリア",
                       "전날의 세 단계를 모두 우승하세요", "赢下前一天的全部三个难度", "贏下前一天的全部三個難度",
                       "ชนะครบทั้งสามระดับของวันก่อน"),
    "Ev.WeekendLockHint": ("Win Easy of the race before", "Gewinne Leicht im Rennen davor",
                           "Gagnez Facile de la course précédente", "Gana Fácil en la carrera anterior",
                           "Выиграйте Лёгкий в предыдущей гонке", "前のレースのイージーをクリア",
                           "이전 레이스의 쉬움을 우승하세요", "先赢下前一场比赛的简单难度", "先贏下前一場比賽的簡單難度",
                           "ชนะระดับง่ายของการแข่งก่อนหน้า"),
    "Ev.NormalLocked": ("Normal: win Easy first", "Normal: erst Leicht gewinnen", "Normal : gagnez d'abord Facile",
                        "Normal: gana primero Fácil", "Средний: сначала Лёгкий", "ノーマル：先にイージーをクリア",
                        "보통: 먼저 쉬움 우승", "普通：先赢下简单", "普通：先贏下簡單", "ปกติ: ชนะระดับง่ายก่อน"),
    "Ev.HardLocked": ("Hard: win Normal first", "Schwer: erst Normal gewinnen", "Difficile : gagnez d'abord Normal",
                      "Difícil: gana primero Normal", "Сложный: сначала Средний", "ハード：先にノーマルをクリア",
                      "어려움: 먼저 보통 우승", "困难：先赢下普通", "困難：先贏下普通", "ยาก: ชนะระดับปกติก่อน"),
    "Ev.DayDone": ("Day won", "Tag gewonnen", "Journée gagnée", "Día ganado", "День выигран", "この日をクリア",
                   "그날 우승", "当日获胜", "當日獲勝", "ชนะวันนี้แล้ว"),
    "Ev.Day.Monday": ("Monday", "Montag", "Lundi", "Lunes", "Понедельник", "月曜日", "월요일", "星期一", "星期一",
                      "วันจันทร์"),
    "Ev.Day.Tuesday": ("Tuesday", "Dienstag", "Mardi", "Martes", "Вторник", "火曜日", "화요일", "星期二", "星期二",
                       "วันอังคาร"),
    "Ev.Day.Wednesday": ("Wednesday", "Mittwoch", "Mercredi", "Miércoles", "Среда", "水曜日", "수요일", "星期三", "星期三",
                         "วันพุธ"),
    "Ev.Day.Thursday": ("Thursday", "Donnerstag", "Jeudi", "Jueves", "Четверг", "木曜日", "목요일", "星期四", "星期四",
                        "วันพฤหัสบดี"),
    "Ev.Day.Friday": ("Friday", "Freitag", "Vendredi", "Viernes", "Пятница", "金曜日", "금요일", "星期五", "星期五",
                      "วันศุกร์"),
    "Ev.Day.Saturday": ("Saturday", "Samstag", "Samedi", "Sábado", "Суббота", "土曜日", "토요일", "星期六", "星期六",
                        "วันเสาร์"),
    "Ev.Day.Sunday": ("Sunday", "Sonntag", "Dimanche", "Domingo", "Воскресенье", "日曜日", "일요일", "星期日", "星期日",
                      "วันอาทิตย์"),
}

PAGE = "SpecialEvents"
DIM = "#05070ACC"      # a locked race's veil
SLOT = "#FFFFFF22"     # a tier not won yet


def label(name, r, value, size=F_BODY, align="MiddleCenter", color=TEXT, bold=False, upper=False, active=True):
    """A caption: an "Ev." key is translated when the label is made; any other text is the code's."""
    o = text(name, r, value, size, align, color, bold, key=value.startswith("Ev."), upper=upper)
    if not active:
        o["active"] = False
    return o


def timer_obj(name, r, end_path, caption):
    """A count-down the page gives its end moment (the page watches that moment itself, since a
    hidden count-down does not tick): a small caption over the time."""
    w = r["size"][0]
    return obj(name, r, [], [obj("Timer", rect((0, 0), r["size"]),
                                 [{"type": "UI_Timer", "TimerName": name, "noStart": True, "sec": True,
                                   "TimeString": {"ref": end_path + "/Timer/Time", "component": "Text"},
                                   "EndCount": []}],
                                 [label("Label", top_left((0, 0), (w, 30)), caption, F_LABEL - 2, color=MUTED, upper=True),
                                  label("Time", top_left((0, -32), (w, 56)), "", F_VALUE, color=ACCENT, bold=True)])])


def tier_marks(w, h):
    """Three squares at the bottom of a race tile, lit in the accent colour per tier won (the
    career tiles' marks: no letters to translate)."""
    marks = []
    for k, tier in enumerate(TIERS):
        pos = ((k - 1) * 40, -h / 2 + 72)
        marks.append(obj("Slot" + tier, rect(pos, (28, 28)), [image(SLOT, raycast=False)]))
        marks.append(obj("Cup" + tier, rect(pos, (28, 28)), [image(ACCENT, raycast=False)], active=False))
    return marks


def race_block(path, name, r, day_label, pro):
    w, h = r["size"]
    locks = [label("LockNormal", rect((0, -h / 2 + 40), (w - 16, 24)), "Ev.NormalLocked", F_LABEL - 5, color=MUTED),
             label("LockHard", rect((0, -h / 2 + 18), (w - 16, 24)), "Ev.HardLocked", F_LABEL - 5, color=MUTED)]
    veil = obj("LockEasy", rect((0, 0), (w, h)), [image(DIM)],
               [label("Label", rect((0, 20), (w - 20, 40)), "Ev.Locked", F_BODY + 2, bold=True, upper=True),
                label("Hint", rect((0, -30), (w - 20, 60)), "Ev.ProLockHint" if pro else "Ev.WeekendLockHint",
                      F_LABEL - 4, color=MUTED)], active=False)
    kids = [label("Label", rect((0, h / 2 - 40), (w - 20, 50)), "", F_BODY - 4 if pro else F_BODY + 4, bold=True),
            label("Day", rect((0, h / 2 - 86), (w - 20, 30)), day_label, F_LABEL - 2, color=MUTED, upper=True)]
    kids += tier_marks(w, h) + locks
    comp = {"type": "RaceBlock"}
    for tier in TIERS:
        comp["Cup" + tier] = {"ref": path + "Cup" + tier}
    for tier in TIERS:
        comp["Lock" + tier] = {"ref": path + "Lock" + tier}
    if pro:
        kids.append(obj("Pic", rect((0, 50), (216, 81)), [image("#FFFFFF", "", raycast=False)]))
        kids.append(obj("Opens", rect((0, -30), (w, 40)),
                        [{"type": "UI_Timer", "TimerName": "Opens", "noStart": True, "sec": False,
                          "TimeString": {"ref": path + "Opens", "component": "Text"}},
                         {"type": "Text", "text": "", "fontSize": F_BODY, "alignment": "MiddleCenter",
                          "color": ACCENT, "bold": True, "raycastTarget": False}]))
        comp["TimerLock"] = {"ref": path + "Opens", "component": "UI_Timer"}
    return {"r": r, "name": name, "kids": kids, "comp": comp, "veil": veil}


def block_obj(b, extra=()):
    # The veil is drawn last: over the tile and whatever it holds.
    return obj(b["name"], b["r"], [image("#FFFFFF"), {"type": "Button", "onClick": [], "colors": TILE_COLORS},
                                   b["comp"]], b["kids"] + list(extra) + [b["veil"]])


def league_page(name, title, blocks):
    return obj(name, rect((0, 0), (0, 0), "stretch"),
               [{"type": "leagueSetup", "Menu": {"ref": name + "/Page"},
                 "ChallengePref": {"res": "Events/ChallengeSetup"}, "LoadingPref": {"res": "Events/Loading"},
                 "RestrictionPref": {"res": "Events/RestrictionPanel"}}],
               [obj("Page", rect((0, 0), (0, 0), "stretch"), [],
                    [heading("Title", (60, -150), title)] + blocks +
                    [button("Back", rect((60, 100), (220, 64), "bottom-left", (0, 0)), "Ev.Back",
                            [call(PAGE, "SpecialEvents.ShowMain")])])], active=False)


def special_card():
    w, h = 760, 640
    marks = [label(n, rect((-70 + 70 * k, -70), (60, 50)), "\u2605", 44, color=ACCENT, active=False)
             for k, n in enumerate(["Compleet", "Compleet1", "Compleet2"])]
    card = obj("EventBtn", top_left((24, -136), (w - 48, 250)),
               [image("#FFFFFF"), {"type": "Button", "onClick": [], "colors": TILE_COLORS}],
               [label("Title", rect((0, 50), (w - 88, 60)), "", F_BODY + 6, bold=True)] + marks)
    soon = obj("ComingSoon", top_left((24, -136), (w - 48, 250)), [image("#1B2229")],
               [label("Label", rect((0, 0), (w - 88, 60)), "Ev.ComingSoon", F_BODY + 6, bold=True, upper=True)],
               active=False)
    return panel("Special", top_left((60, -240), (w, h)), [
        label("Caption", top_left((24, -20), (w - 48, 56)), "Ev.Special", F_VALUE - 4, "MiddleLeft", bold=True, upper=True),
        label("Day", top_left((24, -80), (w - 48, 36)), "", F_LABEL, "MiddleLeft", color=MUTED),
        card,
        label("AllDone", top_left((24, -404), (w - 48, 40)), "Ev.Done", F_BODY, color=ACCENT, active=False),
        timer_obj("DayTimer", top_left((180, -470), (400, 100)), "Menu/Special/DayTimer", "Ev.LeftToday"),
        soon,
    ], color=GLASS)


def pro_card():
    w, h = 760, 640
    return panel("ProCard", top_left((860, -240), (w, h)), [
        label("Caption", top_left((24, -20), (w - 48, 56)), "Ev.Pro", F_VALUE - 4, "MiddleLeft", bold=True, upper=True),
        obj("Pic", top_left((128, -92), (504, 192)), [image("#FFFFFF", "", raycast=False)]),
        button("BtnPro", top_left((100, -312), (560, 76)), "Ev.ProOpen", [call(PAGE, "SpecialEvents.ShowPro")], F_BODY,
               accent=True),
        timer_obj("WeekTimer", top_left((180, -470), (400, 100)), "Menu/ProCard/WeekTimer", "Ev.WeekEnds"),
        obj("ComingSoon", top_left((80, -290), (600, 130)), [image("#1B2229")],
            [label("Label", rect((0, 0), (580, 110)), "Ev.ProOff", F_BODY)], active=False),
    ], color=GLASS)


def events_page(day_event):
    weekend = [block_obj(race_block("Weekend/Page/Race_%d/" % k, "Race_%d" % k, top_left((60 + 580 * k, -240), (540, 380)),
                                    "Ev.Day." + DAYS[4 + k], False)) for k in range(3)]
    pro_days, caps = [], []
    for i in range(7):
        path = "Pro/Page/Day_%d/" % i
        b = race_block(path, "Day_%d" % i, top_left((60 + 256 * i, -240), (244, 440)), "Ev.Day." + DAYS[i], True)
        cap = obj("Cap", rect((0, 130), (244, 30)),
                  [{"type": "RaceComplete", "VariantID": "_Hard", "Cup": {"ref": path + "Cap/Cup"}}],
                  [label("Cup", rect((0, 0), (234, 30)), "Ev.DayDone", F_LABEL - 2, color=ACCENT, bold=True,
                         upper=True, active=False)])
        pro_days.append(block_obj(b, [cap]))
        caps.append({"ref": path + "Cap", "component": "RaceComplete"})
    menu = obj("Menu", rect((0, 0), (0, 0), "stretch"), [],
               [heading("Title", (60, -150), "Ev.Title"), special_card(), pro_card(),
                button("Close", rect((60, 100), (220, 64), "bottom-left", (0, 0)), "Ev.Close",
                       [call(PAGE, "SpecialEvents.Close")])], active=False)
    comps = [
        # Over the garage's menus, under its focus pointer.
        {"type": "Canvas", "sortingOrder": 10},
        {"type": "SpecialEvents", "Menu": {"ref": "Menu"},
         "ChallengePref": {"res": "Events/ChallengeSetup"}, "LoadingPref": {"res": "Events/Loading"},
         "RestrictionPref": {"res": "Events/RestrictionPanel"},
         "timer": [{"ref": "Menu/Special/DayTimer/Timer", "component": "UI_Timer"}],
         "ComingSoon": {"ref": "Menu/Special/ComingSoon"}, "DayEvent": day_event,
         "Weekends": [{"ref": "Weekend/Page/Race_%d" % k, "component": "RaceBlock"} for k in range(3)],
         "WeekendsName": [{"ref": "Weekend/Page/Race_%d/Label" % k, "component": "Text"} for k in range(3)],
         "Compleet": {"ref": "Menu/Special/EventBtn/Compleet"},
         "Compleet1": {"ref": "Menu/Special/EventBtn/Compleet1"},
         "Compleet2": {"ref": "Menu/Special/EventBtn/Compleet2"},
         "CompleetALL": {"ref": "Menu/Special/AllDone"},
         "EventButton": {"ref": "Menu/Special/EventBtn", "component": "Button"},
         "EventTitle": {"ref": "Menu/Special/EventBtn/Title", "component": "Text"},
         "DayText": {"ref": "Menu/Special/Day", "component": "Text"},
         "WeekendPage": {"ref": "Weekend"}, "ProPage": {"ref": "Pro"}},
        {"type": "ProEvents",
         "Timer": [{"ref": "Menu/ProCard/WeekTimer/Timer", "component": "UI_Timer"}],
         "Days": [{"ref": "Pro/Page/Day_%d" % i, "component": "RaceBlock"} for i in range(7)],
         "Caps": caps,
         "Race": [",".join(str(r) for r in s) for s in PRO_SETS],
         "Pic": {"ref": "Menu/ProCard/Pic", "component": "Image"},
         "WeekPic": ["Events/Pics/ProSet_0", "Events/Pics/ProSet_1"],
         "ComingSoon": {"ref": "Menu/ProCard/ComingSoon"}},
    ]
    return obj(PAGE, rect((0, 0), (0, 0), "stretch"), comps,
               [menu, league_page("Weekend", "Ev.Weekend", weekend), league_page("Pro", "Ev.Pro", pro_days)])


def main():
    with open(os.path.join(EVENTS, PAGE + ".json"), "w", encoding="utf-8") as f:
        json.dump(events_page(EVENT_RACES), f, indent=1, ensure_ascii=False)
        f.write("\n")
    for i, lang in enumerate(LANGS):
        path = os.path.join(LOCALE, lang + ".json")
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        texts = doc.setdefault("texts", {})
        for key, row in TEXTS.items():
            texts[key] = row[i]
        # The tables are shared with the other text tools, which write them with indent 2.
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=2)
            f.write("\n")
    print("%s with %d keys in %d tables" % (PAGE, len(TEXTS), len(LANGS)))


if __name__ == "__main__":
    main()
