#!/usr/bin/env python3
"""Writes the weekly online event's screens and their texts.

Outputs (left in the tree; rerun after changing this file):
  content/resources/Online/OnlineScreen.json   the event screen: week, prize, the six leaderboard
                                               lines, start button, error and version panels
  content/resources/Online/OnlineEvent.json    the garage's event card with its count-down and notices
  content/resources/Online/OnlineResults.json  the online block of the results screen: the run
                                               against the ghost, the new position
  content/resources/Online/Pics/Platform_*.png the leaderboard's platform icons
  content/resources/Online/PilotPanel.json,    the pilot panel and the account box, restyled in
    RegisterPanel.json                         place (their layout is hand-made)
  content/locale/<language>.json               the "Online." captions, in every table

Laid out on the 1920x1080 reference canvas in the garage's look (tools/garage_ui.py). Python 3
standard library only; the same output on every run.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from garage_ui import (ACCENT, BORDER, DANGER, F_BODY, F_LABEL, F_TITLE, F_VALUE, GLASS, GLASS_DARK, MUTED,  # noqa: E402
                       OK_GREEN, RES, ROOT, TEXT, TILE, TILE_COLORS, border, button, call, image, obj, panel, rect,
                       rgb, text, write, write_png)

ONLINE = os.path.join(RES, "Online")
LOCALE = os.path.join(ROOT, "content", "locale")
LINES = 6
EVENT_RACE = 39  # the catalogue entry that stands for the online event
PLATFORMS = ["Apple", "Android", "Desktop", "Switch"]  # the order of UI_Online_Line.Platform

LANGS = ["en", "de", "fr", "es", "ru", "ja", "ko", "zh-CHS", "zh-CHT", "th"]
# key: en, de, fr, es, ru, ja, ko, zh-CHS, zh-CHT, th
TEXTS = {
    "Online.Title": ("Weekly online event", "Wöchentliches Online-Event", "Événement en ligne de la semaine",
                     "Evento online semanal", "Онлайн-событие недели", "ウィークリーオンラインイベント", "주간 온라인 이벤트",
                     "每周在线赛事", "每週線上賽事", "อีเวนต์ออนไลน์ประจำสัปดาห์"),
    "Online.WeekNom": ("Week {0}", "Woche {0}", "Semaine {0}", "Semana {0}", "Неделя {0}", "第{0}週", "{0}주차",
                       "第{0}周", "第{0}週", "สัปดาห์ที่ {0}"),
    "Online.Leaderboard": ("Leaderboard", "Rangliste", "Classement", "Clasificación", "Таблица лидеров", "ランキング",
                           "순위표", "排行榜", "排行榜", "กระดานผู้นำ"),
    "Online.Pos": ("Pos.", "Pl.", "Pos.", "Pos.", "Место", "順位", "순위", "名次", "名次", "อันดับ"),
    "Online.Pilot": ("Pilot", "Fahrer", "Pilote", "Piloto", "Пилот", "パイロット", "파일럿", "车手", "車手", "นักขับ"),
    "Online.Score": ("Score", "Punkte", "Score", "Puntos", "Очки", "スコア", "점수", "得分", "得分", "คะแนน"),
    "Online.Watch": ("Watch", "Ansehen", "Voir", "Ver", "Смотреть", "観る", "보기", "观看", "觀看", "ดู"),
    "Online.Race": ("Race", "Fahren", "Défier", "Correr", "Гонка", "対戦", "대결", "挑战", "挑戰", "แข่ง"),
    "Online.LoadingTop": ("Loading the leaderboard…", "Rangliste wird geladen …", "Chargement du classement…",
                          "Cargando la clasificación…", "Загрузка таблицы…", "ランキングを読み込み中…", "순위표를 불러오는 중…",
                          "正在载入排行榜…", "正在載入排行榜…", "กำลังโหลดกระดานผู้นำ…"),
    "Online.LoadingGhost": ("Downloading the run…", "Lauf wird geladen …", "Téléchargement de la course…",
                            "Descargando la carrera…", "Загрузка заезда…", "走行データをダウンロード中…", "주행 기록을 받는 중…",
                            "正在下载赛程记录…", "正在下載賽程紀錄…", "กำลังดาวน์โหลดการแข่ง…"),
    "Online.Prize": ("This week's prize", "Preis der Woche", "Prix de la semaine", "Premio de la semana",
                     "Приз недели", "今週の賞品", "이번 주 상품", "本周奖品", "本週獎品", "รางวัลประจำสัปดาห์"),
    "Online.PrizeInfo": ("The week's winner takes this car home.", "Der Wochensieger bekommt dieses Auto.",
                         "Le vainqueur de la semaine remporte cette voiture.", "El ganador de la semana se lleva este coche.",
                         "Победитель недели забирает эту машину.", "今週の優勝者はこの車を獲得します。",
                         "이번 주 우승자가 이 차를 가져갑니다.", "本周冠军将赢得这辆车。", "本週冠軍將贏得這輛車。",
                         "ผู้ชนะประจำสัปดาห์ได้รถคันนี้ไป"),
    "Online.Rules": ("Race the ghost of the pilot ranked just above you, beat their score and climb. Your best run "
                     "of the week counts.",
                     "Fahre gegen den Geist des Fahrers direkt über dir, schlage seine Punkte und steige auf. Dein "
                     "bester Lauf der Woche zählt.",
                     "Affrontez le fantôme du pilote classé juste devant vous, battez son score et grimpez. Votre "
                     "meilleure course de la semaine compte.",
                     "Corre contra el fantasma del piloto justo por encima de ti, supera su puntuación y sube. Cuenta "
                     "tu mejor carrera de la semana.",
                     "Гоняйтесь с призраком пилота, стоящего на место выше, побейте его очки и поднимайтесь. "
                     "Засчитывается лучший заезд недели.",
                     "すぐ上の順位のパイロットのゴーストと走り、スコアを超えて順位を上げよう。今週のベスト走行が記録されます。",
                     "바로 위 순위 파일럿의 고스트와 달려 점수를 넘고 순위를 올리세요. 이번 주 최고 기록이 반영됩니다.",
                     "与排名在你之上的车手的幽灵车比赛，超越其得分并攀升名次。以本周最佳成绩计。",
                     "與排名在你之上的車手的幽靈車比賽，超越其得分並攀升名次。以本週最佳成績計。",
                     "แข่งกับรถผีของนักขับที่อยู่อันดับเหนือคุณ ทำคะแนนให้ชนะแล้วไต่อันดับ นับผลดีที่สุดของสัปดาห์"),
    "Online.Start": ("Race the pilot above", "Gegen den Vordermann", "Défier le pilote devant",
                     "Correr contra el de arriba", "Гонка с соперником выше", "上位と対戦", "윗 순위와 대결", "挑战上一名",
                     "挑戰上一名", "แข่งกับอันดับเหนือ"),
    "Online.Close": ("Back", "Zurück", "Retour", "Atrás", "Назад", "戻る", "뒤로", "返回", "返回", "กลับ"),
    "Online.ErrorTitle": ("The online event is out of reach", "Das Online-Event ist nicht erreichbar",
                          "L'événement en ligne est injoignable", "El evento online no está disponible",
                          "Онлайн-событие недоступно", "オンラインイベントに接続できません", "온라인 이벤트에 연결할 수 없습니다",
                          "无法连接在线赛事", "無法連線線上賽事", "ไม่สามารถเชื่อมต่ออีเวนต์ออนไลน์"),
    "Online.ErrorHint": ("Check your connection and open the event again.",
                         "Prüfe deine Verbindung und öffne das Event erneut.",
                         "Vérifiez votre connexion puis rouvrez l'événement.",
                         "Comprueba tu conexión y vuelve a abrir el evento.",
                         "Проверьте подключение и откройте событие снова.",
                         "接続を確認して、もう一度イベントを開いてください。", "연결을 확인하고 이벤트를 다시 여세요.",
                         "请检查网络连接后重新打开赛事。", "請檢查網路連線後重新開啟賽事。",
                         "ตรวจสอบการเชื่อมต่อแล้วเปิดอีเวนต์อีกครั้ง"),
    "Online.VerTitle": ("Update the game", "Spiel aktualisieren", "Mettez le jeu à jour", "Actualiza el juego",
                        "Обновите игру", "ゲームを更新してください", "게임을 업데이트하세요", "请更新游戏", "請更新遊戲",
                        "อัปเดตเกม"),
    "Online.VerInfo": ("This version is too old for the online event. Install the latest one to race online.",
                       "Diese Version ist zu alt für das Online-Event. Installiere die neueste, um online zu fahren.",
                       "Cette version est trop ancienne pour l'événement en ligne. Installez la dernière pour courir en ligne.",
                       "Esta versión es demasiado antigua para el evento online. Instala la última para correr online.",
                       "Эта версия слишком старая для онлайн-события. Установите последнюю, чтобы гонять онлайн.",
                       "このバージョンは古いためオンラインイベントに参加できません。最新版をインストールしてください。",
                       "이 버전은 온라인 이벤트에 참여하기에 너무 오래되었습니다. 최신 버전을 설치하세요.",
                       "此版本过旧，无法参加在线赛事。请安装最新版本。", "此版本過舊，無法參加線上賽事。請安裝最新版本。",
                       "เวอร์ชันนี้เก่าเกินไปสำหรับอีเวนต์ออนไลน์ ติดตั้งเวอร์ชันล่าสุดเพื่อแข่งออนไลน์"),
    "Online.CardTitle": ("Online event", "Online-Event", "Événement en ligne", "Evento online", "Онлайн-событие",
                         "オンラインイベント", "온라인 이벤트", "在线赛事", "線上賽事", "อีเวนต์ออนไลน์"),
    "Online.CardInfo": ("Race other pilots' ghosts for the week's prize car",
                        "Fahre gegen die Geister anderer Fahrer um das Preisauto der Woche",
                        "Affrontez les fantômes des autres pilotes pour la voiture de la semaine",
                        "Corre contra los fantasmas de otros pilotos por el coche de la semana",
                        "Гоняйтесь с призраками других пилотов за призовую машину недели",
                        "他のパイロットのゴーストと走って今週の賞品カーを狙おう",
                        "다른 파일럿의 고스트와 달려 이번 주 상품 차를 노리세요",
                        "与其他车手的幽灵车比赛，赢取本周奖品车", "與其他車手的幽靈車比賽，贏取本週獎品車",
                        "แข่งกับรถผีของนักขับคนอื่นเพื่อชิงรถรางวัลประจำสัปดาห์"),
    "Online.EndsIn": ("Ends in", "Endet in", "Fin dans", "Termina en", "До конца", "終了まで", "종료까지", "剩余", "剩餘",
                      "จบใน"),
    "Online.NoInternet": ("No Internet", "Kein Internet", "Pas d'Internet", "Sin Internet", "Нет интернета",
                          "インターネットなし", "인터넷 없음", "无网络", "無網路", "ไม่มีอินเทอร์เน็ต"),
    "Online.NoRegistration": ("Log in to race", "Zum Fahren anmelden", "Connectez-vous", "Inicia sesión",
                              "Войдите в аккаунт", "ログインして参加", "로그인 후 참가", "登录后参赛", "登入後參賽",
                              "เข้าสู่ระบบเพื่อแข่ง"),
    "Online.Duel": ("You against the ghost", "Du gegen den Geist", "Vous contre le fantôme", "Tú contra el fantasma",
                    "Вы против призрака", "あなた対ゴースト", "나 대 고스트", "你对阵幽灵车", "你對陣幽靈車",
                    "คุณปะทะรถผี"),
    "Online.Best": ("Best", "Bestwert", "Meilleur", "Mejor", "Лучший", "ベスト", "최고", "最佳", "最佳", "ดีที่สุด"),
    "Online.Won": ("Won", "Sieg", "Gagné", "Victoria", "Победа", "勝ち", "승리", "胜", "勝", "ชนะ"),
    "Online.Lost": ("Lost", "Niederlage", "Perdu", "Derrota", "Поражение", "負け", "패배", "负", "負", "แพ้"),
    "Online.You": ("You", "Du", "Vous", "Tú", "Вы", "あなた", "나", "你", "你", "คุณ"),
    "Online.Ghost": ("Ghost", "Geist", "Fantôme", "Fantasma", "Призрак", "ゴースト", "고스트", "幽灵车", "幽靈車", "รถผี"),
    "Online.ToLeaderboard": ("Leaderboard", "Rangliste", "Classement", "Clasificación", "Таблица", "ランキング", "순위표",
                             "排行榜", "排行榜", "กระดานผู้นำ"),
    "Online.Sending": ("Sending your run…", "Lauf wird gesendet …", "Envoi de votre course…", "Enviando tu carrera…",
                       "Отправка заезда…", "走行を送信中…", "주행 기록을 보내는 중…", "正在提交成绩…", "正在提交成績…",
                       "กำลังส่งผลการแข่ง…"),
}


# --- pictures ----------------------------------------------------------------------------------------

def platform_icons():
    """Light glyphs on transparent, 48 px: a phone with a notch, a robot head, a monitor, a handheld."""
    s = 48
    light = rgb(TEXT)

    def rounded(u, v, x0, y0, x1, y1, r):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return math.hypot(u - cx, v - cy) <= r

    def ring(u, v, box, r, w):
        x0, y0, x1, y1 = box
        return rounded(u, v, x0, y0, x1, y1, r) and not rounded(u, v, x0 + w, y0 + w, x1 - w, y1 - w, max(r - w, 0))

    def apple(u, v):
        notch = 0.42 < u < 0.58 and 0.14 < v < 0.2
        return (ring(u, v, (0.28, 0.06, 0.72, 0.94), 0.1, 0.06) or notch), light

    def android(u, v):
        head = v < 0.5 and math.hypot(u - 0.5, (v - 0.5) * 1.15) < 0.3 and v > 0.22
        eyes = math.hypot(u - 0.4, v - 0.38) < 0.035 or math.hypot(u - 0.6, v - 0.38) < 0.035
        antenna = any(abs((u - x0) - (v - 0.06) * k) < 0.025 and 0.06 < v < 0.22 for x0, k in ((0.34, 0.7), (0.66, -0.7)))
        body = rounded(u, v, 0.2, 0.54, 0.8, 0.9, 0.08)
        return ((head and not eyes) or antenna or body), rgb(OK_GREEN)

    def desktop(u, v):
        screen = ring(u, v, (0.08, 0.14, 0.92, 0.7), 0.04, 0.06)
        stand = (0.44 < u < 0.56 and 0.7 <= v < 0.82) or (0.28 < u < 0.72 and 0.82 <= v < 0.88)
        return (screen or stand), light

    def switch(u, v):
        left = rounded(u, v, 0.04, 0.22, 0.24, 0.78, 0.1) and u < 0.22
        right = rounded(u, v, 0.76, 0.22, 0.96, 0.78, 0.1) and u > 0.78
        screen = ring(u, v, (0.24, 0.22, 0.76, 0.78), 0.02, 0.05)
        if left:
            return True, rgb("#2FB5E8")
        if right:
            return True, rgb("#F0504C")
        return screen, light

    for name, glyph in zip(PLATFORMS, (apple, android, desktop, switch)):
        def pixel(x, y, g=glyph):
            # 2x2 samples per pixel for soft edges.
            hits, colour = 0, light
            for dx in (0.25, 0.75):
                for dy in (0.25, 0.75):
                    on, c = g((x + dx) / s, (y + dy) / s)
                    if on:
                        hits, colour = hits + 1, c
            return bytes(colour + (hits * 255 // 4,))
        write_png(os.path.join(ONLINE, "Pics", "Platform_%s.png" % name), s, s, pixel)


# --- the event screen --------------------------------------------------------------------------------

def leaderboard_line(i):
    base = "OnlineScreen/TopList/Lines/Line_%d" % i
    icons = obj("Icons", rect((118, 0), (150, 40), "left", (0, 0.5)),
                [{"type": "HorizontalLayoutGroup", "spacing": 6, "childAlignment": "MiddleLeft",
                  "childControlWidth": False, "childControlHeight": False}],
                [obj("Icon_" + p, rect((0, 0), (36, 36)),
                     [image("#FFFFFF", "Online/Pics/Platform_" + p, raycast=False, preserveAspect=True)], active=False)
                 for p in PLATFORMS])
    me = obj("Me", rect((0, 0), (0, 0), "stretch"), [image("#F2C23026", raycast=False)],
             [obj("Bar", rect((0, 0), (6, 0), "left-stretch", (0, 0.5)), [image(ACCENT, raycast=False)])],
             active=False)
    comp = {"type": "UI_Online_Line",
            "Nom": {"ref": base + "/Nom", "component": "Text"},
            "Name": {"ref": base + "/Name", "component": "Text"},
            "Score": {"ref": base + "/Score", "component": "Text"},
            "Me": {"ref": base + "/Me"}, "View": {"ref": base + "/View"}, "Race": {"ref": base + "/Race"},
            "Platform": [{"ref": base + "/Icons/Icon_" + p} for p in PLATFORMS]}
    kids = [me,
            text("Nom", rect((22, 0), (90, 60), "left", (0, 0.5)), "", F_VALUE - 8, "MiddleLeft", ACCENT, bold=True,
                 key=False),
            icons,
            text("Name", rect((276, 0), (330, 60), "left", (0, 0.5)), "", F_BODY + 2, "MiddleLeft", TEXT, bold=True,
                 key=False),
            text("Score", rect((-268, 0), (170, 60), "right", (1, 0.5)), "", F_BODY + 4, "MiddleRight", TEXT,
                 bold=True, key=False),
            button("View", rect((-142, 0), (116, 54), "right", (1, 0.5)), "Online.Watch",
                   [call(base, "UI_Online_Line.ViewReplay")], F_LABEL - 2, active=False),
            button("Race", rect((-16, 0), (116, 54), "right", (1, 0.5)), "Online.Race",
                   [call(base, "UI_Online_Line.StartRace")], F_LABEL - 2, accent=True, active=False),
            obj("Rule", rect((0, 0), (0, 1), "bottom-stretch"), [image(BORDER, raycast=False)])]
    return obj("Line_%d" % i, rect((0, -i * 84), (0, 78), "top-stretch", (0.5, 1)), [image(TILE, raycast=False), comp],
               kids)


def top_list():
    heads = obj("Head", rect((0, -20), (-48, 40), "top-stretch", (0.5, 1)), [], [
        text("Pos", rect((22, 0), (90, 40), "left", (0, 0.5)), "Online.Pos", F_LABEL - 2, color=MUTED, upper=True),
        text("Pilot", rect((276, 0), (330, 40), "left", (0, 0.5)), "Online.Pilot", F_LABEL - 2, color=MUTED,
             upper=True),
        text("Score", rect((-268, 0), (170, 40), "right", (1, 0.5)), "Online.Score", F_LABEL - 2, "MiddleRight",
             MUTED, upper=True)])
    lines = obj("Lines", rect((0, -72), (-48, LINES * 84), "top-stretch", (0.5, 1)), [],
                [leaderboard_line(i) for i in range(LINES)])
    loading = obj("TopListLoading", rect((0, -72), (-48, LINES * 84), "top-stretch", (0.5, 1)), [image("#0B0F14F0")],
                  [text("Label", rect((0, 0), (700, 60)), "Online.LoadingTop", F_BODY + 4, "MiddleCenter", MUTED)])
    h = 72 + LINES * 84 + 20
    return panel("TopList", rect((60, -250), (1120, h), "top-left", (0, 1)), [heads, lines, loading])


def side_column():
    prize = panel("Prize", rect((0, 0), (560, 380), "top", (0.5, 1)), [
        text("Caption", rect((28, -20), (500, 36), "top-left", (0, 1)), "Online.Prize", F_LABEL, color=ACCENT,
             bold=True, upper=True),
        obj("PrizeImage", rect((0, -64), (500, 240), "top", (0.5, 1)),
            [image("#FFFFFF", raycast=False, preserveAspect=True)], active=False),
        text("Info", rect((28, 20), (500, 56), "bottom-left", (0, 0)), "Online.PrizeInfo", F_LABEL - 1, "MiddleLeft",
             MUTED)])
    rules = text("Rules", rect((0, -400), (560, 110), "top", (0.5, 1)), "Online.Rules", F_LABEL, "UpperLeft", TEXT)
    play = button("PlayBtn", rect((0, -530), (560, 96), "top", (0.5, 1)), "Online.Start",
                  [call("OnlineScreen", "UI_Online.BtnStart")], F_BODY + 4, accent=True, active=False)
    # The error panels take the start button's place: the leaderboard stays readable beside them.
    error = panel("Error", rect((0, -520), (560, 170), "top", (0.5, 1)), [
        text("Message", rect((28, -66), (500, 40), "top-left", (0, 1)), "", F_LABEL, "MiddleLeft", TEXT, key=False),
        text("Title", rect((28, -20), (500, 40), "top-left", (0, 1)), "Online.ErrorTitle", F_BODY, "MiddleLeft",
             DANGER, bold=True),
        text("Hint", rect((28, 18), (500, 50), "bottom-left", (0, 0)), "Online.ErrorHint", F_LABEL - 2, "MiddleLeft",
             MUTED)], color=GLASS_DARK, active=False)
    ver = panel("VerError", rect((0, -520), (560, 170), "top", (0.5, 1)), [
        text("Title", rect((28, -20), (500, 40), "top-left", (0, 1)), "Online.VerTitle", F_BODY, "MiddleLeft", ACCENT,
             bold=True),
        text("Info", rect((28, 16), (500, 90), "bottom-left", (0, 0)), "Online.VerInfo", F_LABEL - 1, "UpperLeft",
             TEXT)], color=GLASS_DARK, active=False)
    return obj("Side", rect((-60, -250), (560, 660), "top-right", (1, 1)), [], [prize, rules, play, error, ver])


def online_screen():
    loading = obj("Loading", rect((0, 0), (0, 0), "stretch"), [image("#05070ACC")], [
        panel("Box", rect((0, 0), (640, 160)), [
            obj("Bar", rect((0, 0), (0, 6), "bottom-stretch"), [image(ACCENT, raycast=False)]),
            text("Label", rect((0, 6), (580, 80)), "Online.LoadingGhost", F_BODY + 4, "MiddleCenter", TEXT,
                 bold=True)], color=GLASS_DARK)], active=False)
    comp = {"type": "UI_Online", "Challenge_ID": EVENT_RACE,
            "TopList": {"ref": "OnlineScreen/TopList"},
            "TopListLoading": {"ref": "OnlineScreen/TopList/TopListLoading"},
            "PlayBtn": {"ref": "OnlineScreen/Side/PlayBtn"},
            "Error": {"ref": "OnlineScreen/Side/Error"}, "VerError": {"ref": "OnlineScreen/Side/VerError"},
            "Loading": {"ref": "OnlineScreen/Loading"},
            "StartUI": {"res": "Events/ChallengeSetup"}, "LoadingPref": {"res": "Events/Loading"},
            "WeekNom": {"ref": "OnlineScreen/Header/WeekNom", "component": "Text"},
            "PrizeImage": {"ref": "OnlineScreen/Side/Prize/PrizeImage", "component": "Image"}}
    header = obj("Header", rect((60, -60), (1400, 150), "top-left", (0, 1)), [], [
        text("Title", rect((0, 0), (1200, 70), "top-left", (0, 1)), "Online.Title", F_TITLE, "MiddleLeft", TEXT,
             bold=True, upper=True),
        # UI_Online formats the key's text with the week number.
        text("WeekNom", rect((0, -76), (600, 50), "top-left", (0, 1)), "Online.WeekNom", F_BODY + 6, "MiddleLeft",
             ACCENT, bold=True, key=False),
        obj("Rule", rect((0, -140), (1800, 2), "top-left", (0, 1)), [image(BORDER, raycast=False)])])
    close = button("Close", rect((60, 60), (260, 70), "bottom-left", (0, 0)), "Online.Close",
                   [call("OnlineScreen", "UI_Online.BtnClose")], F_BODY + 2)
    return obj("OnlineScreen", {}, [{"type": "Canvas", "sortingOrder": 30}, image("#0B0F14FF"), comp],
               [header, top_list(), side_column(), close, loading])


# --- the garage's event card -----------------------------------------------------------------------

def event_card():
    w, h = 430, 230
    pic_w = int(w * 0.42)
    right = w - pic_w - 40

    def notice(name, y, colour, key):
        return obj(name, rect((0, y), (pic_w, 44), "bottom-left", (0, 0)), [image(colour, raycast=False)],
                   [text("Label", rect((0, 0), (pic_w - 12, 44)), key, F_LABEL - 4, "MiddleCenter", "#FFFFFF",
                         bold=True, upper=True)], active=False)
    comp = {"type": "OnlineEvent", "NoInternet": {"ref": "OnlineEvent/NoInternet"},
            "NoRegistration": {"ref": "OnlineEvent/NoRegistration"}, "StartPref": {"res": "Online/OnlineScreen"},
            "Timer": {"ref": "OnlineEvent/Timer", "component": "UI_Timer"}}
    timer = obj("Timer", rect((pic_w + 24, 22), (right, 44), "bottom-left", (0, 0)),
                [{"type": "Text", "text": "", "fontSize": F_BODY + 2, "alignment": "MiddleLeft", "color": ACCENT,
                  "bold": True, "raycastTarget": False},
                 # A new week begins at zero: the card counts to the Monday after.
                 {"type": "UI_Timer", "TimerName": "OnlineWeek", "noStart": True,
                  "TimeString": {"ref": "OnlineEvent/Timer", "component": "Text"},
                  "EndCount": [call("OnlineEvent", "OnlineEvent.Refresh")]}])
    kids = border() + [
        obj("Pic", rect((0, 0), (pic_w, 0), "left-stretch", (0, 0.5)),
            [image("#FFFFFF", "Events/Pics/Button_%d" % EVENT_RACE, raycast=False)]),
        text("Name", rect((pic_w + 24, -22), (right, 44), "top-left", (0, 1)), "Online.CardTitle", F_VALUE - 14,
             "MiddleLeft", TEXT, bold=True, upper=True),
        text("Info", rect((pic_w + 24, -70), (right, 76), "top-left", (0, 1)), "Online.CardInfo", F_LABEL - 3,
             "UpperLeft", MUTED),
        text("EndsIn", rect((pic_w + 24, 64), (right, 26), "bottom-left", (0, 0)), "Online.EndsIn", F_LABEL - 4,
             "MiddleLeft", MUTED, upper=True),
        timer,
        notice("NoRegistration", 6, "#8A6A10E6", "Online.NoRegistration"),
        notice("NoInternet", 50, "#B3383CE6", "Online.NoInternet"),
        obj("Stripe", rect((0, 0), (0, 6), "bottom-stretch"), [image(ACCENT, raycast=False)])]
    return obj("OnlineEvent", rect((0, 0), (w, h), "top-left", (0, 1)),
               [image("#FFFFFF"), {"type": "Button", "onClick": [call("OnlineEvent", "OnlineEvent.BtnPlay")],
                                   "colors": TILE_COLORS}, comp], kids)


# --- the online block of the results screen --------------------------------------------------------

def player_card(name, y, local):
    base = "Online/Panel/" + name
    badge_win = "LocWin" if local else "Win"
    badge_lose = "LocLoose" if local else "Loose"
    comp = {"type": "UI_OnlinePlayer", "Local": local,
            "Name": {"ref": base + "/Name", "component": "Text"},
            "Scores": {"ref": base + "/Scores", "component": "Text"},
            "Credits": {"ref": base + "/Credits", "component": "Text"},
            "Position": {"ref": base + "/Position", "component": "Text"},
            "CarPic": {"ref": base + "/CarPic", "component": "Image"}}
    return obj(name, rect((0, y), (-32, 150), "top-stretch", (0.5, 1)), [image(TILE, raycast=False), comp], [
        text("Who", rect((16, -10), (160, 26), "top-left", (0, 1)), "Online.You" if local else "Online.Ghost",
             F_LABEL - 4, color=MUTED, upper=True),
        obj("CarPic", rect((10, 12), (120, 72), "bottom-left", (0, 0)),
            [image("#FFFFFF", raycast=False, preserveAspect=True)]),
        # Clear of the position at the card's right.
        text("Name", rect((142, -36), (110, 36), "top-left", (0, 1)), "", F_BODY, bold=True, key=False),
        text("BestCaption", rect((142, -76), (64, 28), "top-left", (0, 1)), "Online.Best", F_LABEL - 4, color=MUTED,
             upper=True),
        text("Scores", rect((206, -76), (110, 28), "top-left", (0, 1)), "", F_LABEL, color=ACCENT, bold=True,
             key=False),
        text("Credits", rect((142, -108), (120, 28), "top-left", (0, 1)), "", F_LABEL - 2, color=MUTED, key=False),
        # The won or lost badge sits above the position, level with "you" or "ghost": the rows
        # below take the card's width.
        text("Position", rect((-14, -36), (56, 36), "top-right", (1, 1)), "", F_VALUE - 10, "MiddleRight", TEXT,
             bold=True, key=False),
        obj(badge_win, rect((-14, -8), (96, 26), "top-right", (1, 1)), [image(OK_GREEN, raycast=False)],
            [text("Label", rect((0, 0), (96, 26)), "Online.Won", F_LABEL - 4, "MiddleCenter", "#FFFFFF", bold=True,
                  upper=True)], active=False),
        obj(badge_lose, rect((-14, -8), (96, 26), "top-right", (1, 1)), [image(DANGER, raycast=False)],
            [text("Label", rect((0, 0), (96, 26)), "Online.Lost", F_LABEL - 4, "MiddleCenter", "#FFFFFF", bold=True,
                  upper=True)], active=False)])


def arrow(name, up, colour):
    def pixel(x, y):
        u, v = (x + 0.5) / 32, (y + 0.5) / 32
        if not up:
            v = 1 - v
        on = (abs(u - 0.5) < v * 0.5 and 0.12 < v < 0.6) or (abs(u - 0.5) < 0.12 and 0.58 <= v < 0.9)
        return bytes(rgb(colour) + ((255,) if on else (0,)))
    write_png(os.path.join(ONLINE, "Pics", name + ".png"), 32, 32, pixel)


def online_results():
    # The root is "Online", stretched over the results screen: their scripts and checks reach
    # Online/NewPosition and Online/PlayBtn. The block itself is a column against the right edge,
    # clear of the results' centre column on a 4:3 screen too.
    comp = {"type": "OnlineFinish",
            "NewPosition": {"ref": "Online/NewPosition", "component": "Text"},
            "PlayBtn": {"ref": "Online/PlayBtn"},
            "LocWin": {"ref": "Online/Panel/Local/LocWin"}, "LocLoose": {"ref": "Online/Panel/Local/LocLoose"},
            "Win": {"ref": "Online/Panel/Ghost/Win"}, "Loose": {"ref": "Online/Panel/Ghost/Loose"},
            "Up": {"ref": "Online/Up"}, "Down": {"ref": "Online/Down"},
            "LoadingPref": {"res": "Events/Loading"}}
    right, centre_y, w, h = -16, 40, 360, 560
    left, bottom = right - w, centre_y - h // 2

    def at(x, y, size):
        """A rect at (x, y) from the column's bottom-left corner."""
        return rect((left + x, bottom + y), size, "right", (0, 0))
    panel_ = obj("Panel", rect((right, centre_y), (w, h), "right", (1, 0.5)), [image(GLASS)], border() + [
        text("Caption", rect((16, -14), (w - 32, 32), "top-left", (0, 1)), "Online.Duel", F_LABEL - 2, color=ACCENT,
             bold=True, upper=True),
        player_card("Local", -54, True),
        player_card("Ghost", -214, False)])
    return obj("Online", rect((0, 0), (0, 0), "stretch"), [comp], [
        panel_,
        obj("Up", at(16, 104, (32, 32)), [image("#FFFFFF", "Online/Pics/Up", raycast=False)], active=False),
        obj("Down", at(16, 104, (32, 32)), [image("#FFFFFF", "Online/Pics/Down", raycast=False)], active=False),
        # The results screen writes the new position here once the service has ranked the run.
        text("NewPosition", at(60, 100, (w - 76, 40)), "Online.Sending", F_BODY, "MiddleLeft", TEXT, bold=True),
        # Leaving pays the run; the garage's card then reopens the leaderboard.
        button("PlayBtn", at(16, 16, (w - 32, 70)), "Online.ToLeaderboard",
               [call("ResultsOnline", "RaceFinish.Exit", find=True)], F_BODY, accent=True, active=False)])


# --- texts ----------------------------------------------------------------------------------------

def texts():
    for i, lang in enumerate(LANGS):
        path = os.path.join(LOCALE, lang + ".json")
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        for key, values in TEXTS.items():
            table["texts"][key] = values[i]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(table, f, ensure_ascii=False, indent=2)
            f.write("\n")


def garage_look(file, accent, glass):
    """Puts a panel laid out by hand (content/resources/Online/<file>) in the garage's look:
    glass with a light frame, muted captions, the garage's button colours, amber for the
    buttons named in `accent`. `glass` names the panels that take the glass. Idempotent."""
    from garage_ui import ACCENT_COLORS, BTN_COLORS
    path = os.path.join(ONLINE, file)
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)

    def comps(node, kind):
        return [c for c in node.get("components", []) if c.get("type") == kind]

    def walk(node, parent=None):
        name = node.get("name")
        for c in comps(node, "Image"):
            if comps(node, "Button"):
                lit = name in accent
                c["color"] = "#FFFFFF"
                comps(node, "Button")[0]["colors"] = ACCENT_COLORS if lit else BTN_COLORS
                for label in node.get("children", []):
                    for t in comps(label, "Text"):
                        t.update({"color": "#15181C" if lit else TEXT, "bold": True, "raycastTarget": False})
                        t["fontSize"] = min(t.get("fontSize", F_BODY), F_BODY + 2)
                    for lt in comps(label, "LocalTxt"):
                        lt["ToUpper"] = True
            elif comps(node, "InputField"):
                c["color"] = TILE
            elif name in glass:
                c["color"] = GLASS_DARK if parent is not None else GLASS
        if not comps(node, "Button") and parent is not None:
            for t in comps(node, "Text"):
                if name == "Caption" or (name.endswith("Label") and name != "Label"):
                    t.update({"color": MUTED, "fontSize": min(t.get("fontSize", F_LABEL), F_LABEL)})
                    for lt in comps(node, "LocalTxt"):
                        lt["ToUpper"] = True
                elif name in ("Offline", "NameError"):
                    t["color"] = DANGER
                elif name == "PilotName":
                    t.update({"color": TEXT, "bold": True, "fontSize": F_BODY + 4})
                elif name == "Title":
                    t.update({"color": TEXT, "bold": True})
                    for lt in comps(node, "LocalTxt"):
                        lt["ToUpper"] = True
        for ch in node.get("children", []):
            walk(ch, node)
        if name in glass and not any(ch.get("name") == "Edge_T" for ch in node["children"]):
            node["children"] = border() + node["children"]

    walk(doc)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def tab_marks():
    """An amber bar under the open tab of the account panel: without it the three tabs look the
    same whichever is open. The panel shows the bar of the open tab only. Idempotent."""
    path = os.path.join(ONLINE, "RegisterPanel.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    box = next(ch for ch in doc["children"] if ch["name"] == "Box")
    refs = []
    for tab in (ch for ch in box["children"] if ch["name"] in ("TabRegister", "TabLogin", "TabRestore")):
        tab["children"] = [ch for ch in tab["children"] if ch["name"] != "Open"]
        tab["children"].append(obj("Open", rect((0, 0), (0, 5), "bottom-stretch"), [image(ACCENT, raycast=False)],
                                   active=False))
        refs.append({"ref": "RegisterPanel/Box/%s/Open" % tab["name"]})
    panel_comp = next(c for c in doc["components"] if c["type"] == "UI_Pnl_Register")
    panel_comp["TabMarks"] = refs
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    platform_icons()
    arrow("Up", True, OK_GREEN)
    arrow("Down", False, DANGER)
    write(os.path.join(ONLINE, "OnlineScreen.json"), online_screen())
    write(os.path.join(ONLINE, "OnlineEvent.json"), event_card())
    write(os.path.join(ONLINE, "OnlineResults.json"), online_results())
    garage_look("PilotPanel.json", {"BtnLogin"}, {"PilotPanel", "AccountBox"})
    garage_look("RegisterPanel.json", {"BtnRegister", "BtnLogin", "BtnRestore"}, {"Box"})
    tab_marks()
    texts()


if __name__ == "__main__":
    main()
