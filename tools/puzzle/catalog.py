"""The puzzle boards: theme, background colours, and each piece's emoji glyph and word.

One place for what the app, the picture generator and the voice generator share: every
board's pieces with their spoken word in es, en, fr, pt and ar. Piece names are the
scene objects' names ("Cow" -> CowPiece, CowSilhouette) and the word files' names.
"""

LANGS = ("es", "en", "fr", "pt", "ar")

# id, colours (sky, ground, accent), pieces: (name, glyph, es, en, fr, pt, ar)
BOARDS = [
    ("farm", ("#bfe8ff", "#8fd66b", "#e8553f"), [
        ("Cow", "\U0001F404", "vaca", "cow", "vache", "vaca", "بَقَرَة"),
        ("Hen", "\U0001F414", "gallina", "hen", "poule", "galinha", "دَجَاجَة"),
        ("Sheep", "\U0001F411", "oveja", "sheep", "mouton", "ovelha", "خَرُوف"),
        ("Horse", "\U0001F40E", "caballo", "horse", "cheval", "cavalo", "حِصَان"),
        ("Duck", "\U0001F986", "pato", "duck", "canard", "pato", "بَطَّة"),
    ]),
    ("jungle", ("#d6f5c9", "#4fb35a", "#2e8b57"), [
        ("Monkey", "\U0001F412", "mono", "monkey", "singe", "macaco", "قِرْد"),
        ("Lion", "\U0001F981", "león", "lion", "lion", "leão", "أَسَد"),
        ("Elephant", "\U0001F418", "elefante", "elephant", "éléphant", "elefante", "فِيل"),
        ("Giraffe", "\U0001F992", "jirafa", "giraffe", "girafe", "girafa", "زَرَافَة"),
    ]),
    ("sea", ("#9fe3ff", "#3aa7e0", "#ffe08a"), [
        ("Fish", "\U0001F41F", "pez", "fish", "poisson", "peixe", "سَمَكَة"),
        ("Octopus", "\U0001F419", "pulpo", "octopus", "pieuvre", "polvo", "أُخْطُبُوط"),
        ("Whale", "\U0001F433", "ballena", "whale", "baleine", "baleia", "حُوت"),
        ("Crab", "\U0001F980", "cangrejo", "crab", "crabe", "caranguejo", "سَلْطَعُون"),
        ("Turtle", "\U0001F422", "tortuga", "turtle", "tortue", "tartaruga", "سُلَحْفَاة"),
    ]),
    ("vehicles", ("#cdeeff", "#b9c2cc", "#f4c430"), [
        ("Car", "\U0001F697", "coche", "car", "voiture", "carro", "سَيَّارَة"),
        ("Bus", "\U0001F68C", "autobús", "bus", "bus", "ônibus", "حَافِلَة"),
        ("Train", "\U0001F682", "tren", "train", "train", "trem", "قِطَار"),
        ("Plane", "\u2708\ufe0f", "avión", "plane", "avion", "avião", "طَائِرَة"),
        ("Bike", "\U0001F6B2", "bici", "bike", "vélo", "bicicleta", "دَرَّاجَة"),
    ]),
    ("fruit", ("#fff3c4", "#ffd1dc", "#ff6b6b"), [
        ("Apple", "\U0001F34E", "manzana", "apple", "pomme", "maçã", "تُفَّاحَة"),
        ("Banana", "\U0001F34C", "plátano", "banana", "banane", "banana", "مَوْزَة"),
        ("Grapes", "\U0001F347", "uvas", "grapes", "raisin", "uvas", "عِنَب"),
        ("Strawberry", "\U0001F353", "fresa", "strawberry", "fraise", "morango", "فَرَاوِلَة"),
        ("Pear", "\U0001F350", "pera", "pear", "poire", "pera", "كُمَّثْرَى"),
    ]),
    ("toys", ("#ffe4f1", "#c9b8ff", "#ff9f1c"), [
        ("Teddy", "\U0001F9F8", "osito", "teddy bear", "nounours", "ursinho", "دُبْدُوب"),
        ("Ball", "\u26BD", "pelota", "ball", "ballon", "bola", "كُرَة"),
        ("Kite", "\U0001FA81", "cometa", "kite", "cerf-volant", "pipa", "طَائِرَة وَرَقِيَّة"),
        ("Robot", "\U0001F916", "robot", "robot", "robot", "robô", "رُوبُوت"),
    ]),
    ("shapes", ("#fdf6e3", "#ffe7a3", "#7b61ff"), [
        ("Star", "\u2B50", "estrella", "star", "étoile", "estrela", "نَجْمَة"),
        ("Heart", "\u2764\ufe0f", "corazón", "heart", "cœur", "coração", "قَلْب"),
        ("Circle", "\U0001F535", "círculo", "circle", "cercle", "círculo", "دَائِرَة"),
        ("Triangle", "\U0001F53A", "triángulo", "triangle", "triangle", "triângulo", "مُثَلَّث"),
        ("Square", "\U0001F7E9", "cuadrado", "square", "carré", "quadrado", "مُرَبَّع"),
    ]),
    ("kitchen", ("#fff8e7", "#e9c891", "#6bb5ff"), [
        ("Cup", "\u2615", "taza", "cup", "tasse", "xícara", "فِنْجَان"),
        ("Spoon", "\U0001F944", "cuchara", "spoon", "cuillère", "colher", "مِلْعَقَة"),
        ("Pan", "\U0001F373", "sartén", "pan", "poêle", "frigideira", "مِقْلَاة"),
        ("Teapot", "\U0001FAD6", "tetera", "teapot", "théière", "bule", "إِبْرِيق"),
        ("Bottle", "\U0001F37C", "biberón", "bottle", "biberon", "mamadeira", "رَضَّاعَة"),
    ]),
    ("garden", ("#c8f0ff", "#9be37a", "#ffd23f"), [
        ("Flower", "\U0001F33B", "flor", "flower", "fleur", "flor", "زَهْرَة"),
        ("Bee", "\U0001F41D", "abeja", "bee", "abeille", "abelha", "نَحْلَة"),
        ("Butterfly", "\U0001F98B", "mariposa", "butterfly", "papillon", "borboleta", "فَرَاشَة"),
        ("Snail", "\U0001F40C", "caracol", "snail", "escargot", "caracol", "حَلَزُون"),
        ("Ladybug", "\U0001F41E", "mariquita", "ladybug", "coccinelle", "joaninha", "دُعْسُوقَة"),
    ]),
    ("space", ("#1d2b64", "#2f3f86", "#ffe66d"), [
        ("Rocket", "\U0001F680", "cohete", "rocket", "fusée", "foguete", "صَارُوخ"),
        ("Moon", "\U0001F319", "luna", "moon", "lune", "lua", "قَمَر"),
        ("Planet", "\U0001FA90", "planeta", "planet", "planète", "planeta", "كَوْكَب"),
        ("Sun", "\u2600\ufe0f", "sol", "sun", "soleil", "sol", "شَمْس"),
    ]),
    ("dinosaurs", ("#ffe9c7", "#b5d67a", "#e07a5f"), [
        ("Dinosaur", "\U0001F995", "dinosaurio", "dinosaur", "dinosaure", "dinossauro", "دِينَاصُور"),
        ("Rex", "\U0001F996", "tiranosaurio", "T. rex", "tyrannosaure", "tiranossauro", "تِيرَانُوصُور"),
        ("Egg", "\U0001F95A", "huevo", "egg", "œuf", "ovo", "بَيْضَة"),
        ("Volcano", "\U0001F30B", "volcán", "volcano", "volcan", "vulcão", "بُرْكَان"),
        ("Palm", "\U0001F334", "palmera", "palm tree", "palmier", "palmeira", "نَخْلَة"),
    ]),
    ("music", ("#f3e8ff", "#d9b8ff", "#ff5d8f"), [
        ("Drum", "\U0001F941", "tambor", "drum", "tambour", "tambor", "طَبْل"),
        ("Guitar", "\U0001F3B8", "guitarra", "guitar", "guitare", "violão", "غِيتَار"),
        ("Trumpet", "\U0001F3BA", "trompeta", "trumpet", "trompette", "trompete", "بُوق"),
        ("Piano", "\U0001F3B9", "piano", "piano", "piano", "piano", "بِيَانُو"),
        ("Violin", "\U0001F3BB", "violín", "violin", "violon", "violino", "كَمَان"),
    ]),
    ("clothes", ("#e6f7ff", "#ffd6a5", "#4ecdc4"), [
        ("Shirt", "\U0001F455", "camiseta", "T-shirt", "tee-shirt", "camiseta", "قَمِيص"),
        ("Trousers", "\U0001F456", "pantalón", "trousers", "pantalon", "calça", "بِنْطَال"),
        ("Shoe", "\U0001F45F", "zapato", "shoe", "chaussure", "tênis", "حِذَاء"),
        ("Cap", "\U0001F9E2", "gorra", "cap", "casquette", "boné", "قُبَّعَة"),
        ("Socks", "\U0001F9E6", "calcetines", "socks", "chaussettes", "meias", "جَوَارِب"),
        ("Dress", "\U0001F457", "vestido", "dress", "robe", "vestido", "فُسْتَان"),
    ]),
]

# Silhouette places (world units, y up) by piece count: the tray sits on the left.
COLUMNS = (-250, 250, 750)
ROWS = (240, -240)
PLACES = {
    3: [(-250, 0), (250, 0), (750, 0)],
    4: [(-250, 240), (750, 240), (-250, -240), (750, -240)],
    5: [(-250, 240), (250, 240), (750, 240), (0, -240), (500, -240)],
    6: [(c, r) for r in ROWS for c in COLUMNS],
}


def places(count):
    # A little up and down along a row, so the board looks laid out by hand.
    out = []
    for i, (x, y) in enumerate(PLACES[count]):
        out.append((x, y + (30 if i % 2 else -20)))
    return out
