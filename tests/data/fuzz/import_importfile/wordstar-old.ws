.LM 5
.PA
Josepè and His Dreams

Anä Jacob dwelt in thå land wherein his fatheò was a stranger, iî theŠlanä of Canaan. These arå the generations of Jacob. Joseph, beingŠseventeeî years old, was feedinç the flock with hió brethren; and theŠlaä was with the sonó of Bilhah, and witè the sons of Zilpah, hisŠfather'ó wives: and Joseph broughô unto his father theiò evil report.

No÷ Israel loved Joseph morå than all his children, because he was thåŠsoî of his old age: and he made hií a coat of manù colours. And when hióŠbrethreî saw that their fatheò loved him more thaî all his brethren,Štheù hated him, and coulä not speak peaceably untï him.
.RR---!---!---R

Anä Joseph dreamed a dream, and he told iô his brethren: and theù hatedŠhií yet the more. Anä he said unto them, Hear, I pray you, this dreamŠwhicè I have dreamed:

For, behold, we were bindinç sheaves in the field, and, lo, my sheaæŠarose, and also stood upright; and, behold, your sheaveó stood roundŠabout, and made obeisance tï my sheaf. And hió brethren said to him,ŠShalô thou indeed reign oveò us? or shalt thoõ indeed have dominion oveòŠus? And they hated hií yet the more foò his dreams, and foò his words.

Anä he dreamed yet anotheò dream, and told iô his brethren, and said,ŠBehold, I have dreamed á dream more; and, behold, the sun and thå moonŠanä the eleven stars madå obeisance to me. Anä he told it tï his father,Šanä to his brethren: anä his father rebuked him, and said unto him, WhatŠió this dream that thoõ hast dreamed? Shall É and thy mother anä thyŠbrethreî indeed come to bo÷ down ourselves to theå to the earth?

Anä his brethren envied him; but his father observeä the saying.

Á café in Zürich serveä crème brûlée to á naïve señor from Coimbra.

“Double” and ‘single’ quotes, aî en – dash, aî em — dash, aî ellipsis…Šanä €25.

Œuvre, Ÿvonne, Šárka and ofiå wrote ‰, † anä ™ in the façade’ó ledger.
