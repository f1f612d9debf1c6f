#!/usr/bin/env python3
"""Puts the race and event screens' captions through the text tables.

For each screen below, a label whose text is one of the English captions in TEXTS becomes
that caption's key with a LocalTxt component (which translates it when the label is made);
the keys and their translations are merged into content/locale/<language>.json. Labels the
game fills in from code (scores, times, names) are left alone. Idempotent.

Python 3 standard library only. Run from anywhere: python3 tools/make_texts.py
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")

SCREENS = ["resources/Race/HUD.json", "resources/Race/PausePanel.json",
           "resources/Race/RCC.json", "resources/Events/ChallengeSetup.json", "resources/Events/Results.json",
           "resources/Events/ResultsOnline.json", "resources/Events/RestrictionPanel.json",
           "resources/Events/Loading.json", "resources/Events/CareerLists.json",
           "resources/Online/PilotPanel.json", "resources/Online/RegisterPanel.json", "scenes/Startup.json"]

LANGS = ["en", "de", "fr", "es", "ru", "ja", "ko", "zh-CHS", "zh-CHT", "th"]

# key: (English as the screens carried it, then en, de, fr, es, ru, ja, ko, zh-CHS, zh-CHT, th)
TEXTS = {
    "HUD.Score": ("Score", "Score", "Punkte", "Score", "Puntos", "Очки", "スコア", "점수", "得分", "得分", "คะแนน"),
    "HUD.Target": ("TARGET", "Target", "Ziel", "Objectif", "Objetivo", "Цель", "目標", "목표", "目标", "目標", "เป้าหมาย"),
    "HUD.Lap": ("Lap", "Lap", "Runde", "Tour", "Vuelta", "Круг", "周回", "랩", "圈数", "圈數", "รอบ"),
    "HUD.Rpm": ("x1000 rpm", "x1000 rpm", "x1000 U/min", "x1000 tr/min", "x1000 rpm", "x1000 об/мин", "x1000 rpm",
                "x1000 rpm", "x1000 转", "x1000 轉", "x1000 รอบ"),
    "HUD.Menu": ("Menu", "Menu", "Menü", "Menu", "Menú", "Меню", "メニュー", "메뉴", "菜单", "選單", "เมนู"),
    "HUD.Camera": ("Camera", "Camera", "Kamera", "Caméra", "Cámara", "Камера", "カメラ", "카메라", "视角", "視角", "กล้อง"),
    "HUD.Restart": ("Restart", "Restart", "Neustart", "Recommencer", "Reiniciar", "Заново", "リスタート", "다시 시작",
                    "重新开始", "重新開始", "เริ่มใหม่"),
    "HUD.Photo": ("Photo", "Photo", "Foto", "Photo", "Foto", "Фото", "写真", "사진", "拍照", "拍照", "ภาพถ่าย"),
    "UI.Pause": ("PAUSE", "Paused", "Pause", "Pause", "Pausa", "Пауза", "ポーズ", "일시 정지", "暂停", "暫停", "หยุดชั่วคราว"),
    "UI.Results": ("RESULTS", "Results", "Ergebnis", "Résultats", "Resultados", "Итоги", "リザルト", "결과", "成绩", "成績",
                   "ผลการแข่ง"),
    "UI.MainMenu": ("Main menu", "Main menu", "Hauptmenü", "Menu principal", "Menú principal", "Главное меню",
                    "メインメニュー", "메인 메뉴", "主菜单", "主選單", "เมนูหลัก"),
    "UI.Menu": ("Menu", "Menu", "Menü", "Menu", "Menú", "Меню", "メニュー", "메뉴", "菜单", "選單", "เมนู"),
    "UI.Garage": ("Garage", "Garage", "Garage", "Garage", "Garaje", "Гараж", "ガレージ", "차고", "车库", "車庫", "โรงรถ"),
    "UI.Start": ("Start", "Start", "Start", "Départ", "Empezar", "Старт", "スタート", "출발", "开始", "開始", "เริ่ม"),
    "UI.Back": ("Back", "Back", "Zurück", "Retour", "Volver", "Назад", "戻る", "뒤로", "返回", "返回", "กลับ"),
    "UI.Restrictions": ("Restrictions", "Restrictions", "Bedingungen", "Restrictions", "Restricciones", "Ограничения",
                        "参加条件", "참가 조건", "参赛条件", "參賽條件", "เงื่อนไข"),
    "UI.Origin": ("Origin", "Origin", "Herkunft", "Origine", "Origen", "Страна", "生産国", "원산지", "产地", "產地",
                  "ประเทศผู้ผลิต"),
    "UI.Drive": ("Drive", "Drive", "Antrieb", "Transmission", "Tracción", "Привод", "駆動", "구동", "驱动", "驅動", "ระบบขับเคลื่อน"),
    "UI.Aspiration": ("Aspiration", "Aspiration", "Aufladung", "Admission", "Aspiración", "Наддув", "吸気", "흡기", "进气",
                      "進氣", "ระบบอัดอากาศ"),
    "UI.Era": ("Era", "Era", "Epoche", "Époque", "Época", "Эпоха", "年代", "연대", "年代", "年代", "ยุค"),
    "UI.AllowedCars": ("Allowed cars", "Allowed cars", "Zugelassene Autos", "Voitures admises", "Coches permitidos",
                       "Допущенные машины", "参加可能な車", "참가 가능 차량", "可用车辆", "可用車輛", "รถที่ใช้ได้"),
    "Tier.Easy": ("Easy", "Easy", "Leicht", "Facile", "Fácil", "Легко", "イージー", "쉬움", "简单", "簡單", "ง่าย"),
    "Tier.Normal": ("Normal", "Normal", "Normal", "Normal", "Normal", "Нормально", "ノーマル", "보통", "普通", "普通", "ปกติ"),
    "Tier.Hard": ("Hard", "Hard", "Schwer", "Difficile", "Difícil", "Сложно", "ハード", "어려움", "困难", "困難", "ยาก"),
    "UI.Target": ("Target", "Target", "Ziel", "Objectif", "Objetivo", "Цель", "目標", "목표", "目标", "目標", "เป้าหมาย"),
    "UI.Time": ("Time", "Time", "Zeit", "Temps", "Tiempo", "Время", "タイム", "시간", "时间", "時間", "เวลา"),
    "UI.Laps": ("Laps", "Laps", "Runden", "Tours", "Vueltas", "Круги", "周回数", "랩 수", "圈数", "圈數", "จำนวนรอบ"),
    "UI.Prize": ("Prize", "Prize", "Preis", "Prix", "Premio", "Приз", "賞品", "상품", "奖励", "獎勵", "รางวัล"),
    "UI.DoubleCredits": ("x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR", "x2 CR"),
    "UI.Locked": ("LOCKED", "Locked", "Gesperrt", "Verrouillé", "Bloqueado", "Закрыто", "ロック中", "잠김", "未解锁", "未解鎖",
                  "ล็อกอยู่"),
    "UI.ChooseTier": ("Pick a tier", "Pick a tier", "Wähle eine Stufe", "Choisissez un niveau", "Elige un nivel",
                      "Выберите уровень", "難易度を選択", "난이도 선택", "选择难度", "選擇難度", "เลือกระดับ"),
    "UI.Won": ("WON", "Won", "Gewonnen", "Gagné", "Ganado", "Пройдено", "クリア", "우승", "已获胜", "已獲勝", "ชนะแล้ว"),
    "UI.Credits": ("Credits", "Credits", "Credits", "Crédits", "Créditos", "Кредиты", "クレジット", "크레딧", "金币", "金幣",
                   "เครดิต"),
    "UI.ChallengeComplete": ("Challenge complete", "Challenge complete", "Herausforderung geschafft", "Défi réussi",
                             "Desafío superado", "Испытание пройдено", "チャレンジ達成", "도전 성공", "挑战完成", "挑戰完成",
                             "ผ่านภารกิจแล้ว"),
    "UI.SecretCarJoins": ("A secret car joins your garage!", "A secret car joins your garage!",
                          "Ein geheimes Auto steht jetzt in deiner Garage!", "Une voiture secrète rejoint ton garage !",
                          "¡Un coche secreto llega a tu garaje!", "В твоём гараже секретная машина!",
                          "シークレットカーがガレージに加わった！", "비밀 차량이 차고에 들어왔습니다!", "一辆神秘车辆加入了你的车库！",
                          "一輛神秘車輛加入了你的車庫！", "รถลับเข้ามาอยู่ในโรงรถของคุณแล้ว!"),
    "UI.TryAgain": ("Try again", "Try again", "Noch einmal", "Réessaie", "Inténtalo de nuevo", "Попробуй ещё раз",
                    "もう一度挑戦", "다시 도전", "再试一次", "再試一次", "ลองอีกครั้ง"),
    "UI.Replay": ("Replay", "Replay", "Wiederholung", "Revoir", "Repetición", "Повтор", "リプレイ", "리플레이", "回放", "重播",
                  "รีเพลย์"),
    "UI.Leaderboard": ("Leaderboard", "Leaderboard", "Bestenliste", "Classement", "Clasificación", "Таблица лидеров",
                       "ランキング", "순위표", "排行榜", "排行榜", "ตารางอันดับ"),
    "UI.NotQualified": ("Your car does not meet this race's restrictions", "Your car does not meet this race's restrictions",
                        "Dein Auto erfüllt die Bedingungen dieses Rennens nicht",
                        "Ta voiture ne respecte pas les restrictions de cette course",
                        "Tu coche no cumple las restricciones de esta carrera",
                        "Твоя машина не подходит под условия этой гонки", "この車はレースの参加条件を満たしていません",
                        "이 차량은 레이스 참가 조건을 충족하지 않습니다", "你的车不符合本场比赛的条件", "你的車不符合本場比賽的條件",
                        "รถของคุณไม่ตรงตามเงื่อนไขของการแข่งนี้"),
    "UI.PickCar": ("Pick a car that qualifies in the garage.", "Pick a car that qualifies in the garage.",
                   "Wähle in der Garage ein passendes Auto.", "Choisis une voiture admise au garage.",
                   "Elige en el garaje un coche que cumpla.", "Выбери подходящую машину в гараже.",
                   "ガレージで条件に合う車を選んでください。", "차고에서 조건에 맞는 차량을 고르세요.", "请在车库中选择符合条件的车辆。",
                   "請在車庫中選擇符合條件的車輛。", "เลือกรถที่ผ่านเงื่อนไขในโรงรถ"),
    "UI.Loading": ("Loading...", "Loading…", "Wird geladen…", "Chargement…", "Cargando…", "Загрузка…", "読み込み中…",
                   "불러오는 중…", "加载中…", "載入中…", "กำลังโหลด…"),
    "Ctl.Left": ("Left", "Left", "Links", "Gauche", "Izquierda", "Влево", "左", "왼쪽", "左", "左", "ซ้าย"),
    "Ctl.Right": ("Right", "Right", "Rechts", "Droite", "Derecha", "Вправо", "右", "오른쪽", "右", "右", "ขวา"),
    "Ctl.Wheel": ("SteeringWheel", "Wheel", "Lenkrad", "Volant", "Volante", "Руль", "ハンドル", "핸들", "方向盘", "方向盤", "พวงมาลัย"),
    "Ctl.Gas": ("Gas", "Gas", "Gas", "Gaz", "Gas", "Газ", "アクセル", "가속", "油门", "油門", "คันเร่ง"),
    "Ctl.Brake": ("Brake", "Brake", "Bremse", "Frein", "Freno", "Тормоз", "ブレーキ", "브레이크", "刹车", "煞車", "เบรก"),
    "Ctl.Handbrake": ("Handbrake", "Handbrake", "Handbremse", "Frein à main", "Freno de mano", "Ручник", "サイド",
                      "핸드브레이크", "手刹", "手煞車", "เบรกมือ"),
    "Ctl.Boost": ("Boost", "Boost", "Boost", "Boost", "Turbo", "Ускорение", "ブースト", "부스트", "加速", "加速", "บูสต์"),
    "HUD.Gear": ("", "Gear", "Gang", "Rapport", "Marcha", "Передача", "ギア", "기어", "挡位", "檔位", "เกียร์"),
    "Splash.Tagline": ("", "Drift. Link. Bank it.", "Driften. Verbinden. Kassieren.", "Glisse. Enchaîne. Encaisse.",
                       "Derrapa. Encadena. Cobra.", "Занос. Связка. Очки.", "滑れ。つなげ。稼げ。", "드리프트. 연결. 적립.",
                       "漂移，连段，入账。", "甩尾，連段，入帳。", "ดริฟต์ ต่อเนื่อง เก็บแต้ม"),
    # A car's class as the car panel and the briefing read it; the codes stay in the data.
    "Aspiration.NA": ("", "Naturally aspirated", "Saugmotor", "Atmosphérique", "Atmosférico", "Атмосферный", "自然吸気",
                      "자연흡기", "自然吸气", "自然進氣", "ไม่มี"),
    "Aspiration.Turbo": ("", "Turbocharged", "Turbo", "Turbo", "Turbo", "Турбо", "ターボ", "터보", "涡轮增压", "渦輪增壓",
                         "เทอร์โบ"),
    "Aspiration.Twin_Turbo": ("", "Twin-turbo", "Biturbo", "Biturbo", "Biturbo", "Битурбо", "ツインターボ", "트윈 터보",
                              "双涡轮增压", "雙渦輪增壓", "ทวินเทอร์โบ"),
    "Aspiration.Supercharged": ("", "Supercharged", "Kompressor", "Compresseur", "Compresor", "Компрессор",
                                "スーパーチャージャー", "슈퍼차저", "机械增压", "機械增壓", "ซูเปอร์ชาร์จ"),
    "Drive.FR": ("", "Front-engine, rear-drive", "Frontmotor, Heckantrieb", "Propulsion", "Trasera (motor delantero)",
                 "Задний (мотор спереди)", "FR（後輪駆動）", "후륜구동 (FR)", "前置后驱", "前置後驅", "เครื่องหน้า ขับหลัง"),
    "Drive.MR": ("", "Mid-engine, rear-drive", "Mittelmotor, Heckantrieb", "Moteur central", "Trasera (motor central)",
                 "Задний (мотор в базе)", "MR（ミッドシップ）", "미드십 후륜구동", "中置后驱", "中置後驅",
                 "เครื่องกลาง ขับหลัง"),
    "Drive.RR": ("", "Rear-engine, rear-drive", "Heckmotor, Heckantrieb", "Moteur arrière", "Trasera (motor trasero)",
                 "Задний (мотор сзади)", "RR（リアエンジン）", "리어 엔진 후륜구동", "后置后驱", "後置後驅",
                 "เครื่องท้าย ขับหลัง"),
    "Drive.FF": ("", "Front-wheel drive", "Frontantrieb", "Traction", "Delantera", "Передний", "FF（前輪駆動）", "전륜구동",
                 "前置前驱", "前置前驅", "ขับล้อหน้า"),
    "Drive.4WD": ("", "All-wheel drive", "Allradantrieb", "Intégrale", "Total", "Полный", "4WD（四輪駆動）", "사륜구동",
                  "四轮驱动", "四輪驅動", "ขับสี่ล้อ"),
    # The same in the car tiles' few characters: the code where the language uses it.
    "Drive.Short.FR": ("", "FR", "FR", "FR", "FR", "FR", "FR", "FR", "前置后驱", "前置後驅", "FR"),
    "Drive.Short.MR": ("", "MR", "MR", "MR", "MR", "MR", "MR", "MR", "中置后驱", "中置後驅", "MR"),
    "Drive.Short.RR": ("", "RR", "RR", "RR", "RR", "RR", "RR", "RR", "后置后驱", "後置後驅", "RR"),
    "Drive.Short.FF": ("", "FF", "FF", "FF", "FF", "FF", "FF", "FF", "前置前驱", "前置前驅", "FF"),
    "Drive.Short.4WD": ("", "4WD", "Allrad", "4x4", "4x4", "4x4", "4WD", "4WD", "四驱", "四驅", "4WD"),
    "Pilot.Caption": ("PILOT", "PILOT", "PILOT", "PILOTE", "PILOTO", "ПИЛОТ", "パイロット", "파일럿", "车手", "車手", "นักแข่ง"),
    "Pilot.Anonymous": ("", "Anonymous", "Anonym", "Anonyme", "Anónimo", "Аноним", "名無し", "익명", "匿名", "匿名", "ไม่ระบุชื่อ"),
    "Pilot.Offline": ("Offline", "Offline", "Offline", "Hors ligne", "Sin conexión", "Не в сети", "オフライン", "오프라인", "离线",
                      "離線", "ออฟไลน์"),
    "Pilot.Account": ("Account", "Account", "Konto", "Compte", "Cuenta", "Профиль", "アカウント", "계정", "账户", "帳戶", "บัญชี"),
    "Pilot.GameServices": ("Game services", "Game services", "Spieldienste", "Services de jeu", "Servicios de juego",
                           "Игровые сервисы", "ゲームサービス", "게임 서비스", "游戏服务", "遊戲服務", "บริการเกม"),
    "Pilot.NewName": ("New pilot name", "New pilot name", "Neuer Pilotenname", "Nouveau nom de pilote",
                      "Nuevo nombre de piloto", "Новое имя пилота", "新しいパイロット名", "새 파일럿 이름", "新车手名", "新車手名",
                      "ชื่อนักแข่งใหม่"),
    "Pilot.Rename": ("Rename", "Rename", "Umbenennen", "Renommer", "Cambiar", "Сменить", "変更", "변경", "改名", "改名", "เปลี่ยนชื่อ"),
    "Pilot.LogOut": ("Log out", "Log out", "Abmelden", "Déconnexion", "Cerrar sesión", "Выйти", "ログアウト", "로그아웃", "退出登录",
                     "登出", "ออกจากระบบ"),
    "Pilot.NameRule": ("1 to 16 characters", "1 to 16 characters", "1 bis 16 Zeichen", "1 à 16 caractères", "De 1 a 16 caracteres",
                       "От 1 до 16 символов", "1～16文字", "1~16자", "1 至 16 个字符", "1 至 16 個字元", "1 ถึง 16 ตัวอักษร"),
    "Pilot.NoName": ("", "Enter a pilot name", "Gib einen Pilotennamen ein", "Saisis un nom de pilote",
                     "Escribe un nombre de piloto", "Введи имя пилота", "パイロット名を入力してください", "파일럿 이름을 입력하세요",
                     "请输入车手名", "請輸入車手名", "ใส่ชื่อนักแข่ง"),
    "Account.Title": ("Pilot account", "Pilot account", "Pilotenkonto", "Compte pilote", "Cuenta de piloto", "Профиль пилота",
                      "パイロットアカウント", "파일럿 계정", "车手账户", "車手帳戶", "บัญชีนักแข่ง"),
    "Account.Register": ("Register", "Register", "Registrieren", "Inscription", "Registro", "Регистрация", "新規登録", "가입",
                         "注册", "註冊", "สมัคร"),
    "Account.LogIn": ("Log in", "Log in", "Anmelden", "Connexion", "Entrar", "Войти", "ログイン", "로그인", "登录", "登入",
                      "เข้าสู่ระบบ"),
    "Account.Password": ("Password", "Password", "Passwort", "Mot de passe", "Contraseña", "Пароль", "パスワード", "비밀번호", "密码",
                         "密碼", "รหัสผ่าน"),
    "Account.PilotName": ("Pilot name", "Pilot name", "Pilotenname", "Nom de pilote", "Nombre de piloto", "Имя пилота",
                          "パイロット名", "파일럿 이름", "车手名", "車手名", "ชื่อนักแข่ง"),
    "Account.Email": ("E-mail", "E-mail", "E-Mail", "E-mail", "Correo", "Эл. почта", "メール", "이메일", "邮箱", "電子郵件", "อีเมล"),
    "Account.PassRule": ("1 to 30 characters", "1 to 30 characters", "1 bis 30 Zeichen", "1 à 30 caractères",
                         "De 1 a 30 caracteres", "От 1 до 30 символов", "1～30文字", "1~30자", "1 至 30 个字符", "1 至 30 個字元",
                         "1 ถึง 30 ตัวอักษร"),
    "Account.YourPassword": ("Your password", "Your password", "Dein Passwort", "Ton mot de passe", "Tu contraseña", "Твой пароль",
                             "パスワード", "비밀번호", "你的密码", "你的密碼", "รหัสผ่านของคุณ"),
    "Account.Create": ("Create account", "Create account", "Konto erstellen", "Créer le compte", "Crear cuenta",
                       "Создать профиль", "アカウント作成", "계정 만들기", "创建账户", "建立帳戶", "สร้างบัญชี"),
    "Account.Privacy": ("Privacy policy", "Privacy policy", "Datenschutz", "Confidentialité", "Privacidad", "Конфиденциальность",
                        "プライバシー", "개인정보 처리방침", "隐私政策", "隱私權政策", "นโยบายความเป็นส่วนตัว"),
    "Account.Forgot": ("Forgotten password?", "Forgotten password?", "Passwort vergessen?", "Mot de passe oublié ?",
                       "¿Olvidaste la contraseña?", "Забыли пароль?", "パスワードを忘れた", "비밀번호 찾기", "忘记密码？", "忘記密碼？",
                       "ลืมรหัสผ่าน?"),
    "Account.RestoreHint": ("We will send a link to choose a new password.", "We will send a link to choose a new password.",
                            "Wir schicken dir einen Link für ein neues Passwort.", "Tu recevras un lien pour un nouveau mot de passe.",
                            "Te enviaremos un enlace para una nueva contraseña.", "Мы пришлём ссылку для смены пароля.",
                            "新しいパスワードを設定するリンクを送ります。", "새 비밀번호를 정할 링크를 보내 드립니다.",
                            "我们会发送一个设置新密码的链接。", "我們會寄送一個設定新密碼的連結。", "เราจะส่งลิงก์สำหรับตั้งรหัสผ่านใหม่"),
    "Account.SendLink": ("Send the link", "Send the link", "Link senden", "Envoyer le lien", "Enviar el enlace", "Отправить ссылку",
                         "リンクを送信", "링크 보내기", "发送链接", "傳送連結", "ส่งลิงก์"),
}

# Per screen: English captions that are keys of their own there (a screen may mean "Menu" as
# the pause menu's main menu or as a button).
OVERRIDES = {
    "resources/Race/HUD.json": {"Restart": "HUD.Restart", "Menu": "HUD.Menu"},
    "resources/Events/ChallengeSetup.json": {"Target": "UI.Target", "Any": "Any"},
    "resources/Events/CareerLists.json": {"Beginner": "Garage.Career.Beginner", "Amateur": "Garage.Career.Amateur",
                                          "Professional": "Garage.Career.Professional",
                                          "Special": "Garage.Career.Special"},
    "resources/Online/PilotPanel.json": {"Log in": "Account.LogIn"},
}

# Keys other tools own in the tables: a screen may use them, this tool never writes them.
FOREIGN_KEYS = {"Any", "Garage.Career.Beginner", "Garage.Career.Amateur", "Garage.Career.Professional",
                "Garage.Career.Special"}


def load(rel):
    with open(os.path.join(CONTENT, rel), encoding="utf-8") as f:
        return json.load(f)


def save(rel, doc, indent=1):
    with open(os.path.join(CONTENT, rel), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=indent, ensure_ascii=False)
        f.write("\n")


def localise(node, by_english, used):
    comps = node.get("components", [])
    for c in comps:
        if c.get("type") != "Text":
            continue
        text = c.get("text", "")
        key = text if text in TEXTS or text in FOREIGN_KEYS else by_english.get(text)
        if key:
            c["text"] = key
            used.add(key)
            if not any(k.get("type") == "LocalTxt" for k in comps):
                comps.append({"type": "LocalTxt"})
    for ch in node.get("children", []):
        localise(ch, by_english, used)
    for ch in node.get("objects", []):
        localise(ch, by_english, used)


def main():
    used = set()
    for rel in SCREENS:
        if not os.path.exists(os.path.join(CONTENT, rel)):
            continue
        by_english = {v[0]: k for k, v in TEXTS.items() if v[0]}
        by_english.update(OVERRIDES.get(rel, {}))
        doc = load(rel)
        localise(doc, by_english, used)
        save(rel, doc)
    for i, lang in enumerate(LANGS):
        rel = "locale/%s.json" % lang
        doc = load(rel)
        texts = doc.setdefault("texts", {})
        for key, row in TEXTS.items():
            texts[key] = row[1 + i]
        # The tables are shared with the other text tools, which write them with indent 2.
        save(rel, doc, indent=2)
    print("%d keys in %d tables; %d used on the screens" % (len(TEXTS), len(LANGS), len(used)))


if __name__ == "__main__":
    main()
