#!/usr/bin/env python3
"""Writes the three pause and settings menus and their texts.

content/resources/Race/PausePanel.json (phones and tablets, GamePause), PausePanelPC.json
(desktop, GamePausePC) and PausePanelSwitch.json (console, GamePauseSwitch). Every menu's root is
named "PausePanel", so scripts reach the same paths on every build. Captions are text keys with
a LocalTxt component; the "Pause." block of keys is written into each content/locale table.
Laid out on the 1920x1080 reference canvas. Idempotent.

Python 3 standard library only. Run from anywhere: python3 tools/make_pause_menus.py
"""

import json
import os

from garage_ui import rect

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RES = os.path.join(ROOT, "content", "resources", "Race")
LOCALE = os.path.join(ROOT, "content", "locale")

ACCENT = "#F2C230"
GLASS = "#101418E6"
CHIP = "#232B34"
TRACK = "#2C353F"
BUTTON = "#2A323C"
TEXT = "#F2F2F2"
DIM = "#A9B3BE"
INK = "#101418"

LANGS = ["en", "de", "fr", "es", "ru", "ja", "ko", "zh-CHS", "zh-CHT", "th"]
# key: en, de, fr, es, ru, ja, ko, zh-CHS, zh-CHT, th
TEXTS = {
    "Pause.Title": ("Paused", "Pause", "Pause", "Pausa", "Пауза", "ポーズ", "일시 정지", "暂停", "暫停", "หยุดชั่วคราว"),
    "Pause.Settings": ("Settings", "Einstellungen", "Réglages", "Ajustes", "Настройки", "設定", "설정", "设置", "設定", "ตั้งค่า"),
    "Pause.Back": ("Back", "Zurück", "Retour", "Volver", "Назад", "戻る", "뒤로", "返回", "返回", "กลับ"),
    "Pause.Resume": ("Resume", "Weiter", "Reprendre", "Continuar", "Продолжить", "再開", "계속", "继续", "繼續", "เล่นต่อ"),
    "Pause.Restart": ("Restart", "Neustart", "Recommencer", "Reiniciar", "Заново", "リスタート", "다시 시작", "重新开始",
                      "重新開始", "เริ่มใหม่"),
    "Pause.MainMenu": ("Main menu", "Hauptmenü", "Menu principal", "Menú principal", "Главное меню", "メインメニュー",
                       "메인 메뉴", "主菜单", "主選單", "เมนูหลัก"),
    "Pause.Controls": ("Controls", "Steuerung", "Commandes", "Controles", "Управление", "操作", "조작", "操控", "操控",
                       "การควบคุม"),
    "Pause.Buttons": ("Buttons", "Tasten", "Boutons", "Botones", "Кнопки", "ボタン", "버튼", "按键", "按鍵", "ปุ่ม"),
    "Pause.Tilt": ("Tilt", "Neigen", "Inclinaison", "Inclinar", "Наклон", "傾き", "기울기", "重力感应", "重力感應", "เอียง"),
    "Pause.Wheel": ("Wheel", "Lenkrad", "Volant", "Volante", "Руль", "ハンドル", "핸들", "方向盘", "方向盤", "พวงมาลัย"),
    "Pause.Gamepad": ("Gamepad", "Gamepad", "Manette", "Mando", "Геймпад", "ゲームパッド", "게임패드", "手柄", "手把",
                      "จอยเกม"),
    "Pause.Sensitivity": ("Steering sensitivity", "Lenkempfindlichkeit", "Sensibilité de direction",
                          "Sensibilidad de dirección", "Чувствительность руля", "ハンドル感度", "조향 감도", "转向灵敏度",
                          "轉向靈敏度", "ความไวพวงมาลัย"),
    "Pause.Particles": ("Smoke and particles", "Rauch und Partikel", "Fumée et particules", "Humo y partículas",
                        "Дым и частицы", "煙とパーティクル", "연기와 입자", "烟雾与粒子", "煙霧與粒子", "ควันและอนุภาค"),
    "Pause.FrameRate": ("Frame rate", "Bildrate", "Images par seconde", "Fotogramas por segundo", "Частота кадров",
                        "フレームレート", "프레임 속도", "帧率", "影格率", "อัตราเฟรม"),
    "Pause.Fps30": ("30 fps", "30 fps", "30 i/s", "30 fps", "30 к/с", "30 fps", "30 fps", "30 帧", "30 格", "30 fps"),
    "Pause.Fps60": ("60 fps", "60 fps", "60 i/s", "60 fps", "60 к/с", "60 fps", "60 fps", "60 帧", "60 格", "60 fps"),
    "Pause.Resolution": ("Resolution", "Auflösung", "Résolution", "Resolución", "Разрешение", "解像度", "해상도",
                         "分辨率", "解析度", "ความละเอียด"),
    "Pause.Reduced": ("Reduced", "Reduziert", "Réduite", "Reducida", "Пониженное", "低", "낮음", "降低", "降低", "ลดลง"),
    "Pause.Full": ("Full", "Voll", "Pleine", "Completa", "Полное", "高", "최대", "完整", "完整", "เต็ม"),
    "Pause.Layout": ("Edit layout", "Layout anpassen", "Disposition", "Editar diseño", "Расположение", "配置を編集",
                     "배치 편집", "编辑布局", "編輯配置", "จัดตำแหน่ง"),
    "Pause.RemapPad": ("Gamepad buttons", "Gamepad-Tasten", "Boutons manette", "Botones del mando", "Кнопки геймпада",
                       "パッドのボタン", "패드 버튼", "手柄按键", "手把按鍵", "ปุ่มจอยเกม"),
    "Pause.Effects": ("Effects volume", "Effektlautstärke", "Volume des effets", "Volumen de efectos", "Громкость эффектов",
                      "効果音の音量", "효과음 음량", "音效音量", "音效音量", "เสียงเอฟเฟกต์"),
    "Pause.Music": ("Music volume", "Musiklautstärke", "Volume de la musique", "Volumen de la música", "Громкость музыки",
                    "音楽の音量", "음악 음량", "音乐音量", "音樂音量", "เสียงเพลง"),
    "Pause.Windowed": ("Windowed", "Fenster", "Fenêtré", "Ventana", "В окне", "ウィンドウ", "창 모드", "窗口", "視窗",
                       "หน้าต่าง"),
    "Pause.Quality": ("Quality", "Qualität", "Qualité", "Calidad", "Качество", "画質", "품질", "画质", "畫質", "คุณภาพ"),
    "Pause.Ultra": ("Ultra", "Ultra", "Ultra", "Ultra", "Ультра", "最高", "울트라", "极高", "極高", "สูงสุด"),
    "Pause.High": ("High", "Hoch", "Élevée", "Alta", "Высокое", "高", "높음", "高", "高", "สูง"),
    "Pause.Medium": ("Medium", "Mittel", "Moyenne", "Media", "Среднее", "中", "중간", "中", "中", "กลาง"),
    "Pause.Low": ("Low", "Niedrig", "Basse", "Baja", "Низкое", "低", "낮음", "低", "低", "ต่ำ"),
    "Pause.Camera": ("Camera effects", "Kameraeffekte", "Effets de caméra", "Efectos de cámara", "Эффекты камеры",
                     "カメラ効果", "카메라 효과", "镜头效果", "鏡頭效果", "เอฟเฟกต์กล้อง"),
    "Pause.Vignette": ("Vignette", "Vignette", "Vignette", "Viñeta", "Виньетка", "ビネット", "비네트", "暗角", "暗角",
                       "ขอบมืด"),
    "Pause.MotionBlur": ("Motion blur", "Bewegungsunschärfe", "Flou de mouvement", "Desenfoque", "Размытие",
                         "モーションブラー", "모션 블러", "动态模糊", "動態模糊", "ภาพเบลอ"),
    "Pause.Keyboard": ("Keyboard", "Tastatur", "Clavier", "Teclado", "Клавиатура", "キーボード", "키보드", "键盘", "鍵盤",
                       "คีย์บอร์ด"),
    "Pause.Touch": ("Touch", "Touch", "Tactile", "Táctil", "Сенсор", "タッチ", "터치", "触屏", "觸控", "สัมผัส"),
    "Pause.Customise": ("Customise", "Anpassen", "Personnaliser", "Personalizar", "Настройка", "カスタマイズ",
                        "사용자 설정", "自定义", "自訂", "ปรับแต่ง"),
    "Pause.Default": ("Default", "Standard", "Par défaut", "Predeterminado", "По умолчанию", "初期配置", "기본값", "默认",
                      "預設", "ค่าเริ่มต้น"),
    "Pause.Done": ("Done", "Fertig", "Terminé", "Listo", "Готово", "完了", "완료", "完成", "完成", "เสร็จ"),
    "Pause.LayoutHint": ("Drag a control to move it", "Zum Verschieben ziehen", "Faites glisser une commande",
                         "Arrastra un control para moverlo", "Перетащите элемент", "ドラッグして移動", "드래그하여 이동",
                         "拖动控件以移动", "拖曳控制項以移動", "ลากปุ่มเพื่อย้าย"),
    "GamePad.Title": ("Gamepad buttons", "Gamepad-Tasten", "Boutons de la manette", "Botones del mando",
                      "Кнопки геймпада", "パッドのボタン", "패드 버튼", "手柄按键", "手把按鍵", "ปุ่มจอยเกม"),
    "GamePad.Hint": ("Click or touch the screen to stop", "Zum Beenden klicken oder tippen",
                     "Cliquez ou touchez l'écran pour arrêter", "Haz clic o toca la pantalla para parar",
                     "Нажмите на экран, чтобы закончить", "画面をクリックまたはタッチで終了", "화면을 클릭하거나 터치하면 종료",
                     "点击或触摸屏幕停止", "點擊或觸控螢幕停止", "คลิกหรือแตะหน้าจอเพื่อหยุด"),
    "GamePad.Ask.Submit": ("Press the button that confirms in menus", "Taste zum Bestätigen in Menüs drücken",
                           "Appuyez sur le bouton de validation", "Pulsa el botón para confirmar en los menús",
                           "Нажмите кнопку подтверждения", "決定ボタンを押してください", "메뉴 확인 버튼을 누르세요",
                           "按下菜单确认键", "按下選單確認鍵", "กดปุ่มยืนยันในเมนู"),
    "GamePad.Ask.Cancel": ("Press the button that goes back", "Taste für Zurück drücken",
                           "Appuyez sur le bouton de retour", "Pulsa el botón para volver", "Нажмите кнопку «Назад»",
                           "戻るボタンを押してください", "뒤로 버튼을 누르세요", "按下返回键", "按下返回鍵", "กดปุ่มย้อนกลับ"),
    "GamePad.Ask.Horizontal": ("Push the steering stick to the right", "Lenkstick nach rechts drücken",
                               "Poussez le stick de direction à droite", "Mueve el stick de dirección a la derecha",
                               "Отклоните стик руля вправо", "ハンドル用スティックを右へ", "조향 스틱을 오른쪽으로",
                               "将转向摇杆推向右侧", "將轉向搖桿推向右側", "ดันสติกบังคับเลี้ยวไปทางขวา"),
    "GamePad.Ask.Vertical": ("Push the menu stick up", "Menü-Stick nach oben drücken", "Poussez le stick des menus vers le haut",
                             "Mueve el stick de menús hacia arriba", "Отклоните стик меню вверх", "メニュー用スティックを上へ",
                             "메뉴 스틱을 위로", "将菜单摇杆推向上方", "將選單搖桿推向上方", "ดันสติกเมนูขึ้น"),
    "GamePad.Ask.Accel": ("Press the throttle", "Gas geben", "Appuyez sur l'accélérateur", "Pulsa el acelerador",
                          "Нажмите газ", "アクセルを押してください", "가속을 누르세요", "按下油门", "按下油門", "กดคันเร่ง"),
    "GamePad.Ask.Brake": ("Press the brake", "Bremse drücken", "Appuyez sur le frein", "Pulsa el freno",
                          "Нажмите тормоз", "ブレーキを押してください", "브레이크를 누르세요", "按下刹车", "按下煞車", "กดเบรก"),
    "GamePad.Ask.HandBrake": ("Press the handbrake", "Handbremse drücken", "Appuyez sur le frein à main",
                              "Pulsa el freno de mano", "Нажмите ручной тормоз", "サイドブレーキを押してください",
                              "핸드브레이크를 누르세요", "按下手刹", "按下手煞車", "กดเบรกมือ"),
    "GamePad.Ask.Nitro": ("Press the nitro button", "Nitro-Taste drücken", "Appuyez sur le bouton nitro",
                          "Pulsa el botón de nitro", "Нажмите кнопку нитро", "ニトロボタンを押してください",
                          "니트로 버튼을 누르세요", "按下氮气键", "按下氮氣鍵", "กดปุ่มไนตรัส"),
    "GamePad.Ask.ChangeView": ("Press the camera view button", "Taste für die Kameraansicht drücken",
                               "Appuyez sur le bouton de vue", "Pulsa el botón de cámara", "Нажмите кнопку камеры",
                               "視点切替ボタンを押してください", "시점 버튼을 누르세요", "按下视角键", "按下視角鍵",
                               "กดปุ่มมุมกล้อง"),
    "GamePad.Ask.Photo": ("Press the photo button", "Foto-Taste drücken", "Appuyez sur le bouton photo",
                          "Pulsa el botón de foto", "Нажмите кнопку фото", "写真ボタンを押してください", "사진 버튼을 누르세요",
                          "按下拍照键", "按下拍照鍵", "กดปุ่มถ่ายภาพ"),
    "GamePad.Ask.Pause": ("Press the pause button", "Pause-Taste drücken", "Appuyez sur le bouton pause",
                          "Pulsa el botón de pausa", "Нажмите кнопку паузы", "ポーズボタンを押してください",
                          "일시 정지 버튼을 누르세요", "按下暂停键", "按下暫停鍵", "กดปุ่มหยุดชั่วคราว"),
}

# The order the remapping screen asks for the actions in.
REMAP_ORDER = ["Submit", "Cancel", "Horizontal", "Vertical", "Accel", "Brake", "HandBrake", "Nitro", "ChangeView",
               "Photo", "Pause"]




def label(name, key, pos, size, font=26, align="MiddleLeft", color=TEXT, bold=False, fit=False, upper=False):
    comp = {"type": "Text", "text": key, "fontSize": font, "alignment": align, "color": color}
    if bold:
        comp["bold"] = True
    if fit:
        # Long translations shrink to their box instead of running over its edges.
        comp.update({"bestFit": True, "minSize": max(14, font - 10), "maxSize": font})
    local = {"type": "LocalTxt", "ToUpper": True} if upper else {"type": "LocalTxt"}
    return {"name": name, "rect": rect(pos, size), "components": [comp, local]}


def caption(name, key, pos, width=540):
    # Captions in capitals, as the garage's labels.
    return label(name, key, pos, (width, 40), font=22, color=DIM, bold=True, upper=True)


def call(method, arg=None):
    c = {"target": "PausePanel", "call": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, key, pos, method, size=(340, 96), accent=False):
    return {"name": name, "rect": rect(pos, size),
            "components": [{"type": "Image", "color": ACCENT if accent else BUTTON},
                           {"type": "Button", "onClick": [call(method)]}],
            "children": [label("Label", key, (0, 0), (size[0] - 24, size[1]), font=30, align="MiddleCenter",
                               color=INK if accent else TEXT, bold=True, fit=True)]}


def plain_button(name, key, pos, size):
    """A button with no call in data: code binds it."""
    w, h = size
    return {"name": name, "rect": rect(pos, size),
            "components": [{"type": "Image", "color": CHIP}, {"type": "Button"}],
            "children": [{"name": "Check", "active": False, "rect": rect((0, -h / 2 + 4), (w, 8)),
                          "components": [{"type": "Image", "color": ACCENT, "raycastTarget": False}]},
                         label("Label", key, (0, 3), (w - 24, h - 16), font=24, align="MiddleCenter", fit=True)]}


def chip(name, key, pos, group, on, calls=None, size=(260, 72)):
    """A choice: a dark box whose accent bar under the caption shows it is chosen."""
    w, h = size
    toggle = {"type": "Toggle", "isOn": on, "graphic": {"ref": "", "component": "Image"}}
    if group:
        toggle["group"] = {"ref": group, "component": "ToggleGroup"}
    if calls:
        toggle["onValueChanged"] = calls
    node = {"name": name, "rect": rect(pos, size),
            "components": [{"type": "Image", "color": CHIP}, toggle],
            "children": [{"name": "Check", "rect": rect((0, -h / 2 + 4), (w, 8)),
                          "components": [{"type": "Image", "color": ACCENT, "raycastTarget": False}]},
                         label("Label", key, (0, 3), (w - 24, h - 16), font=26, align="MiddleCenter", fit=True)]}
    return node


def fix_refs(node, path):
    """Points every chip's check mark at its own Check child (paths within the template)."""
    here = path + "/" + node["name"] if path else node["name"]
    for c in node.get("components", []):
        if c.get("type") == "Toggle" and c.get("graphic", {}).get("ref") == "":
            c["graphic"]["ref"] = here + "/Check"
    for ch in node.get("children", []):
        fix_refs(ch, here)


def slider(name, pos, calls=None, width=540, lo=0.0, hi=1.0):
    comp = {"type": "Slider", "minValue": lo, "maxValue": hi, "value": 1,
            "fillRect": {"ref": "@/Fill Area/Fill", "component": "RectTransform"},
            "handleRect": {"ref": "@/Handle Slide Area/Handle", "component": "RectTransform"}}
    if calls:
        comp["onValueChanged"] = calls
    return {"name": name, "rect": rect(pos, (width, 48)),
            "components": [comp],
            "children": [
                {"name": "Background", "rect": rect((0, 0), (width, 10)),
                 "components": [{"type": "Image", "color": TRACK}]},
                {"name": "Fill Area", "rect": rect((0, 0), (width, 10)), "children": [
                    {"name": "Fill", "rect": {"anchor": "stretch", "size": [0, 0]},
                     "components": [{"type": "Image", "color": ACCENT, "raycastTarget": False}]}]},
                {"name": "Handle Slide Area", "rect": rect((0, 0), (width - 36, 48)), "children": [
                    {"name": "Handle", "rect": {"anchor": "stretch", "size": [36, 0]},
                     "components": [{"type": "Image", "color": TEXT}]}]}]}


def dropdown(name, pos, calls, width=540):
    return {"name": name, "rect": rect(pos, (width, 72)),
            "components": [{"type": "Image", "color": CHIP},
                           {"type": "Dropdown",
                            "captionText": {"ref": "@/Caption", "component": "Text"},
                            "template": {"ref": "@/List", "component": "RectTransform"},
                            "itemText": {"ref": "@/List/Item/Label", "component": "Text"},
                            "onValueChanged": calls}],
            "children": [
                {"name": "Caption", "rect": rect((-20, 0), (width - 80, 64)),
                 "components": [{"type": "Text", "text": "", "fontSize": 28, "alignment": "MiddleLeft",
                                 "color": TEXT}]},
                {"name": "Arrow", "rect": rect((width / 2 - 36, 0), (40, 64)),
                 "components": [{"type": "Text", "text": "›", "fontSize": 40, "alignment": "MiddleCenter",
                                 "color": ACCENT}]},
                {"name": "List", "active": False, "rect": {"anchor": "bottom", "pivot": [0.5, 1], "pos": [0, -4],
                                                            "size": [width, 64]},
                 "components": [{"type": "Image", "color": "#1A2028F8"}],
                 "children": [
                     {"name": "Item", "rect": {"anchor": "top", "pivot": [0.5, 1], "pos": [0, 0], "size": [width, 64]},
                      "components": [{"type": "Image", "color": "#1A2028"},
                                     {"type": "Toggle", "graphic": {"ref": "@/Check", "component": "Image"}}],
                      "children": [
                          {"name": "Check", "rect": {"anchor": "stretch", "size": [0, 0]},
                           "components": [{"type": "Image", "color": "#F2C23040", "raycastTarget": False}]},
                          {"name": "Label", "rect": rect((0, 0), (width - 60, 60)),
                           "components": [{"type": "Text", "text": "", "fontSize": 28, "alignment": "MiddleLeft",
                                           "color": TEXT}]}]}]}]}


def resolve(node, path):
    """Replaces "@" at the start of a reference with the path of the object that holds it."""
    here = path + "/" + node["name"] if path else node["name"]

    def walk(v):
        if isinstance(v, dict):
            if isinstance(v.get("ref"), str) and v["ref"].startswith("@"):
                v["ref"] = here + v["ref"][1:]
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    for c in node.get("components", []):
        walk(c)
    for ch in node.get("children", []):
        resolve(ch, here)


def group(name, pos=(0, 0)):
    return {"name": name, "rect": rect(pos, (10, 10)), "components": [{"type": "ToggleGroup"}]}


def bottom_row(y, width=340, gap=40):
    step = width + gap
    return [button("BtnResume", "Pause.Resume", (-step, y), "%s.ButtonResume", (width, 96), accent=True),
            button("BtnRestart", "Pause.Restart", (0, y), "%s.ButtonRestart", (width, 96)),
            button("BtnMainMenu", "Pause.MainMenu", (step, y), "%s.ButtonToMainMenu", (width, 96))]


def menu(component, panel_size, children, fields):
    """The root: a dimmed backdrop over the race with the glass panel in the middle."""
    w, h = panel_size
    panel = {"name": "Panel", "rect": rect((0, 0), panel_size),
             "components": [{"type": "Image", "color": GLASS, "sprite": "Race/Pics/Panel", "imageType": "Sliced"}],
             "children": [{"name": "Accent", "rect": {"anchor": "top", "pivot": [0.5, 1], "pos": [0, 0],
                                                       "size": [w, 6]},
                           "components": [{"type": "Image", "color": ACCENT, "raycastTarget": False}]},
                          label("Title", "Pause.Title", (0, h / 2 - 70), (w - 120, 80), font=56,
                                align="MiddleCenter", bold=True)] + children}
    outside = {"type": "SettingsOutsideRace", "Title": {"ref": "PausePanel/Panel/Title", "component": "Text"},
               "ResumeLabel": {"ref": "PausePanel/Panel/BtnResume/Label", "component": "Text"},
               "RaceOnly": [{"ref": "PausePanel/Panel/BtnRestart"}, {"ref": "PausePanel/Panel/BtnMainMenu"}],
               "Alone": {"ref": "PausePanel/Panel/BtnResume"}}
    root = {"name": "PausePanel", "rect": {"anchor": "stretch", "size": [0, 0]},
            # Its own Escape resumes; the menus behind (the garage's) leave that press alone.
            "components": [{"type": "Image", "color": "#000000A0"}, dict({"type": component}, **fields), outside,
                           {"type": "CancelCloses"}],
            "children": [panel]}
    # Bound calls name the menu's own component.
    def name_calls(v):
        if isinstance(v, dict):
            if isinstance(v.get("call"), str) and "%s" in v["call"]:
                v["call"] = v["call"] % component
            for x in v.values():
                name_calls(x)
        elif isinstance(v, list):
            for x in v:
                name_calls(x)
    name_calls(root)
    resolve(root, "")
    fix_refs(root, "")
    return root


def ref(path, component=None):
    r = {"ref": "PausePanel/Panel/" + path}
    if component:
        r["component"] = component
    return r


def phone_menu():
    L, R = -300, 300
    g_scheme, g_fps, g_res = "PausePanel/Panel/SchemeGroup", "PausePanel/Panel/FpsGroup", "PausePanel/Panel/ResGroup"
    kids = [group("SchemeGroup"), group("FpsGroup"), group("ResGroup"),
            caption("ControlsCaption", "Pause.Controls", (L, 270)),
            chip("TypeUI", "Pause.Buttons", (L - 140, 200), g_scheme, True, [call("GamePause.SetTypeUI")]),
            chip("TypeAccel", "Pause.Tilt", (L + 140, 200), g_scheme, False, [call("GamePause.SetTypeAccel")]),
            chip("TypeWheel", "Pause.Wheel", (L - 140, 116), g_scheme, False, [call("GamePause.SetTypeWheel")]),
            chip("TypeGamePad", "Pause.Gamepad", (L + 140, 116), g_scheme, False, [call("GamePause.SetTypeGamePad")]),
            {"name": "SettingRow", "rect": rect((L, 0), (540, 110)), "children": [
                caption("Caption", "Pause.Sensitivity", (0, 30)),
                slider("SettingSlider", (0, -22), lo=0.5, hi=1.5)]},
            caption("ParticleCaption", "Pause.Particles", (L, -104)),
            slider("ParticleSlider", (L, -156)),
            caption("FrameRateCaption", "Pause.FrameRate", (R, 270)),
            chip("FPS", "Pause.Fps30", (R - 140, 200), g_fps, False),
            chip("FPSHi", "Pause.Fps60", (R + 140, 200), g_fps, True, [call("GamePause.FPSChange")]),
            caption("ResolutionCaption", "Pause.Resolution", (R, 110)),
            chip("Quality", "Pause.Reduced", (R - 140, 40), g_res, False),
            chip("QualityHi", "Pause.Full", (R + 140, 40), g_res, True, [call("GamePause.QualityChange")]),
            button("BtnLayout", "Pause.Layout", (R, -60), "GamePause.ButtonPositionSetting", (540, 80)),
            button("BtnGamePad", "Pause.RemapPad", (R, -156), "GamePause.OpenGamePadSetup", (540, 80))]
    kids += bottom_row(-330)
    fields = {"PausePanel": {"ref": "PausePanel/Panel"},
              "SettingSlider": ref("SettingRow/SettingSlider", "Slider"), "SettingRow": ref("SettingRow"),
              "ParticleSlider": ref("ParticleSlider", "Slider"),
              "FPS": ref("FPS", "Toggle"), "FPSHi": ref("FPSHi", "Toggle"),
              "Quality": ref("Quality", "Toggle"), "QualityHi": ref("QualityHi", "Toggle"),
              "TypeUI": ref("TypeUI", "Toggle"), "TypeAccel": ref("TypeAccel", "Toggle"),
              "TypeWheel": ref("TypeWheel", "Toggle"), "TypeGamePad": ref("TypeGamePad", "Toggle"),
              "PositionButton": ref("BtnLayout"), "GamePadButton": ref("BtnGamePad"),
              "RestartButton": ref("BtnRestart")}
    return menu("GamePause", (1240, 860), kids, fields)


def desktop_menu():
    L, R = -300, 300
    g_q = "PausePanel/Panel/QualityGroup"
    kids = [group("QualityGroup"),
            caption("EffectsCaption", "Pause.Effects", (L, 270)),
            slider("Sound", (L, 218), [call("GamePausePC.SetSoundVolume", "Sound")]),
            caption("MusicCaption", "Pause.Music", (L, 150)),
            slider("Music", (L, 98), [call("GamePausePC.SetSoundVolume", "Music")]),
            caption("CameraCaption", "Pause.Camera", (L, 30)),
            chip("Vignette", "Pause.Vignette", (L - 140, -40), None, False, [call("GamePausePC.SetVignette")]),
            chip("MotionBlur", "Pause.MotionBlur", (L + 140, -40), None, False, [call("GamePausePC.SetMotionBlur")]),
            caption("QualityCaption", "Pause.Quality", (R, 270)),
            chip("Ultra", "Pause.Ultra", (R - 140, 200), g_q, False, [call("GamePausePC.SetQuality", 0)]),
            chip("Hi", "Pause.High", (R + 140, 200), g_q, False, [call("GamePausePC.SetQuality", 1)]),
            chip("Medium", "Pause.Medium", (R - 140, 116), g_q, True, [call("GamePausePC.SetQuality", 2)]),
            chip("Low", "Pause.Low", (R + 140, 116), g_q, False, [call("GamePausePC.SetQuality", 3)]),
            caption("ResolutionCaption", "Pause.Resolution", (R, 30)),
            chip("WinMode", "Pause.Windowed", (R + 185, -40), None, True, [call("GamePausePC.SetWinMode")], (170, 72)),
            # The input folder binds these to its own operations when the game runs.
            caption("ControlsCaption", "Pause.Controls", (L, -110)),
            plain_button("TypeKeyboard", "Pause.Keyboard", (L - 180, -180), (170, 72)),
            plain_button("TypeTouch", "Pause.Touch", (L, -180), (170, 72)),
            plain_button("TypePad", "Pause.Gamepad", (L + 180, -180), (170, 72)),
            caption("CustomiseCaption", "Pause.Customise", (R, -110)),
            plain_button("BtnGamePad", "Pause.RemapPad", (R - 140, -180), (260, 72)),
            plain_button("BtnLayout", "Pause.Layout", (R + 140, -180), (260, 72))]
    kids += bottom_row(-330)
    # Last, so its open list is drawn over the rows below it.
    kids.append(dropdown("Resolution", (R - 95, -40), [call("GamePausePC.SetResolution")], 350))
    fields = {"Sound": ref("Sound", "Slider"), "Music": ref("Music", "Slider"),
              "Resolution": ref("Resolution", "Dropdown"), "WinMode": ref("WinMode", "Toggle"),
              "Ultra": ref("Ultra", "Toggle"), "Hi": ref("Hi", "Toggle"), "Medium": ref("Medium", "Toggle"),
              "Low": ref("Low", "Toggle"), "Vignette": ref("Vignette", "Toggle"),
              "MotionBlur": ref("MotionBlur", "Toggle"), "RestartButton": ref("BtnRestart")}
    return menu("GamePausePC", (1240, 860), kids, fields)


def console_menu():
    g_q = "PausePanel/Panel/QualityGroup"
    kids = [group("QualityGroup"),
            caption("QualityCaption", "Pause.Quality", (0, 80), 710),
            chip("Ultra", "Pause.Ultra", (-270, 10), g_q, False, [call("GamePauseSwitch.SetQuality", 0)]),
            chip("Hi", "Pause.High", (-90, 10), g_q, False, [call("GamePauseSwitch.SetQuality", 1)], (170, 72)),
            chip("Medium", "Pause.Medium", (90, 10), g_q, True, [call("GamePauseSwitch.SetQuality", 2)], (170, 72)),
            chip("Low", "Pause.Low", (270, 10), g_q, False, [call("GamePauseSwitch.SetQuality", 3)], (170, 72))]
    kids[2]["rect"]["size"] = [170, 72]
    kids[2]["children"][0]["rect"]["size"] = [170, 8]
    kids[2]["children"][1]["rect"]["size"] = [154, 60]
    kids += bottom_row(-130, 260, 30)
    fields = {"Ultra": ref("Ultra", "Toggle"), "Hi": ref("Hi", "Toggle"), "Medium": ref("Medium", "Toggle"),
              "Low": ref("Low", "Toggle"), "RestartButton": ref("BtnRestart")}
    return menu("GamePauseSwitch", (960, 460), kids, fields)


def remap_screen():
    """The gamepad remapping screen (GamePadSetup), opened over a pause menu."""
    w, h = 1000, 420
    # Opaque: the menu behind must not show through the question.
    panel = {"name": "Panel", "rect": rect((0, 0), (w, h)),
             "components": [{"type": "Image", "color": INK, "sprite": "Race/Pics/Panel", "imageType": "Sliced"}],
             "children": [{"name": "Accent", "rect": {"anchor": "top", "pivot": [0.5, 1], "pos": [0, 0], "size": [w, 6]},
                           "components": [{"type": "Image", "color": ACCENT, "raycastTarget": False}]},
                          {"name": "Title", "rect": rect((0, 130), (w - 120, 80)),
                           "components": [{"type": "Text", "text": "", "fontSize": 48, "alignment": "MiddleCenter",
                                           "color": TEXT, "bold": True}]},
                          {"name": "Comment", "rect": rect((0, 0), (w - 120, 120)),
                           "components": [{"type": "Text", "text": "", "fontSize": 40, "alignment": "MiddleCenter",
                                           "color": ACCENT, "bold": True, "bestFit": True, "minSize": 24,
                                           "maxSize": 40}]},
                          label("Hint", "GamePad.Hint", (0, -150), (w - 120, 50), font=24, align="MiddleCenter",
                                color=DIM, fit=True)]}
    steps = [{"Key": a, "Comment": "GamePad.Ask." + a} for a in REMAP_ORDER]
    return {"name": "GamePadSetup", "rect": {"anchor": "stretch", "size": [0, 0]},
            "components": [{"type": "Image", "color": "#000000C0"},
                           {"type": "GamePadSetup",
                            "DeviceTxt": {"ref": "GamePadSetup/Panel/Title", "component": "Text"},
                            "CommentTxt": {"ref": "GamePadSetup/Panel/Comment", "component": "Text"},
                            "List": steps}],
            "children": [panel]}


def layout_editor():
    """The on-screen control layout editor (UIPositionSetting): a bar at the top over the controls."""
    def tool(name, key, pos, method, accent=False):
        b = button(name, key, pos, method, (260, 80), accent)
        b["components"][1]["onClick"][0]["target"] = "PosSetting"
        b["rect"]["anchor"] = "top"
        return b
    bar = {"name": "Bar", "rect": {"anchor": "top-stretch", "pivot": [0.5, 1], "pos": [0, 0], "size": [0, 130]},
           "components": [{"type": "Image", "color": GLASS, "raycastTarget": False}],
           "children": [label("Hint", "Pause.LayoutHint", (-440, -65), (700, 60), font=30, color=TEXT, fit=True),
                        tool("BtnDefault", "Pause.Default", (300, -65), "UIPositionSetting.DefaultPos"),
                        tool("BtnDone", "Pause.Done", (600, -65), "UIPositionSetting.Close", True)]}
    bar["children"][0]["rect"]["anchor"] = "top"
    return {"name": "PosSetting", "rect": {"anchor": "stretch", "size": [0, 0]},
            "components": [{"type": "UIPositionSetting", "UiPosControlPref": {"res": "Input/PosHandle"}}],
            "children": [bar]}


def drag_handle():
    """A drag handle over one on-screen control."""
    return {"name": "PosHandle", "rect": rect((0, 0), (160, 160)),
            "components": [{"type": "Image", "color": "#F2C23055", "sprite": "Race/Pics/Panel", "imageType": "Sliced"},
                           {"type": "UIPosControl"}]}


def virtual_pointer():
    """The desktop's pad-driven pointer, on a canvas of its own over every screen."""
    def pic(name, colour):
        return {"name": name, "active": False, "rect": rect((0, 0), (40, 40)),
                "components": [{"type": "Image", "sprite": "Race/Pics/Lamp", "color": colour, "raycastTarget": False}]}
    pointer = {"name": "Pointer", "rect": {"anchor": "bottom-left", "pos": [960, 540], "size": [40, 40]},
               "components": [{"type": "MouseCursor", "Active": {"ref": "VirtualPointer/Pointer/Active"},
                               "Idile": {"ref": "VirtualPointer/Pointer/Idle"}}],
               "children": [pic("Active", ACCENT), pic("Idle", "#FFFFFFD0")]}
    return {"name": "VirtualPointer", "rect": {"anchor": "stretch", "size": [0, 0]},
            "components": [{"type": "Canvas", "sortingOrder": 100}], "children": [pointer]}


def write_input(name, doc):
    folder = os.path.join(ROOT, "content", "resources", "Input")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write(name, doc):
    with open(os.path.join(RES, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_texts():
    for i, lang in enumerate(LANGS):
        path = os.path.join(LOCALE, lang + ".json")
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        texts = {k: v for k, v in doc["texts"].items() if not k.startswith(("Pause.", "GamePad."))}
        # One block, at the end of the table.
        for key, values in TEXTS.items():
            texts[key] = values[i]
        doc["texts"] = texts
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=2, ensure_ascii=False)
            f.write("\n")


def main():
    write("PausePanel.json", phone_menu())
    write("PausePanelPC.json", desktop_menu())
    write("PausePanelSwitch.json", console_menu())
    write_input("GamePadSetup.json", remap_screen())
    write_input("PosSetting.json", layout_editor())
    write_input("PosHandle.json", drag_handle())
    write_input("VirtualPointer.json", virtual_pointer())
    write_texts()
    print("pause menus written to content/resources/Race; texts to content/locale")


if __name__ == "__main__":
    main()
